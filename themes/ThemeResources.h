#pragma once

// The skin pages' compiled-in images (resources/themes.qrc). The picker and the progress pages call init()
// themselves so the linker keeps the images in every program that uses them. GUI thread, any number of times.
class ThemeResources
{
public:
    ThemeResources() = delete;
    static void init();
};
