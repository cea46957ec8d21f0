#pragma once

// The emergency screens' compiled-in pictures (resources/mvp.qrc). The screens call init() themselves so the
// linker keeps the pictures in every program that uses them. GUI thread, any number of times.
class MvpResources
{
public:
    MvpResources() = delete;
    static void init();
};
