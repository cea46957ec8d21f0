#pragma once

// The main program's compiled-in images (resources/app_images.qrc). They live in the static library, so the
// linker keeps them only when something calls init(): the classes that use them do so themselves, and the
// program calls it once at start. Safe to call any number of times, GUI thread.
class AppResources
{
public:
    AppResources() = delete;
    static void init();
};
