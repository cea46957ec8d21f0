#pragma once
#include <functional>
#include <map>
#include <string>

#include "include/cef_process_message.h"

class CefBrowserDelegate;

namespace browla {

class IInterfaceCallback;

// What a routed renderer message may reach: its browser's delegate and the application callback.
struct RouteTarget
{
    int browserId = -1;
    std::string url; // the browser's current address
    std::function<void(std::function<void(CefBrowserDelegate*)>)> delegate; // runs only while a delegate is set
    IInterfaceCallback* callback = nullptr; // null when none is registered
    std::function<void(CefRefPtr<CefProcessMessage>)> reply; // sends to the browser's renderer; may be empty
};

using MessageRoute = std::function<void(RouteTarget&, CefRefPtr<CefListValue>)>;

// The one table from renderer message names to the main program's calls; the bridge adds its rows here.
const std::map<std::string, MessageRoute>& messageRoutes();

// Runs the route of the message's name; false when the name has none.
bool routeMessage(RouteTarget& target, CefRefPtr<CefProcessMessage> message);

} // namespace browla
