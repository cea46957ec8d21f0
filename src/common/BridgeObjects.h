#pragma once

#include "include/cef_v8.h"

// Installs the bridge's window objects and their functions into an entered context, all served by handler:
// NaBridge (with Quenta, classApi, Marnix and LumoVx under it), Orvale, dcwNativeInterface, ipcRenderer and
// bzdcwNativeInterface. NaBridge.Corvel is the frame's ability manager's.
class BridgeObjects
{
public:
    static void install(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Handler> handler);
};
