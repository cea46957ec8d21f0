#include "BenchRendererApp.h"

// The bench renderer as the web-process extension of the WebKit runs.
int main(int argc, char* argv[])
{
    CefRefPtr<BenchRendererApp> app = new BenchRendererApp();
    return CefExecuteProcess(CefMainArgs(argc, argv), app, nullptr);
}
