#pragma once

// Keeps the main window's images in the static library's users.
class MainWindowResources
{
public:
    MainWindowResources() = delete;
    static void init();
};
