#include "HelperApp.h"

// LumoVenxo Helper: the main program's browsers start it as their renderer process.
int main(int argc, char* argv[])
{
    CefMainArgs args(argc, argv);
    CefRefPtr<HelperApp> app = new HelperApp();
    return CefExecuteProcess(args, app, nullptr);
}
