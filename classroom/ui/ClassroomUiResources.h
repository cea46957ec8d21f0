#pragma once

// The native classroom's compiled-in images (resources/classroom_ui.qrc). The frames call init() themselves so
// the linker keeps the images in every program that uses them. Safe to call any number of times, GUI thread.
class ClassroomUiResources
{
public:
    ClassroomUiResources() = delete;
    static void init();
};
