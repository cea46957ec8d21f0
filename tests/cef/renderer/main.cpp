/*
 * Runs the tests' renderer process with TestRendererApp as its application.
 */
#include "TestRendererApp.h"

int main(int argc, char* argv[])
{
    CefMainArgs args(argc, argv);
    CefRefPtr<TestRendererApp> app = new TestRendererApp();
    return CefExecuteProcess(args, app, nullptr);
}
