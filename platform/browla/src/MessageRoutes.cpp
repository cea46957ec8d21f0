#include "MessageRoutes.h"

#include "browla/CefBrowserDelegate.h"
#include "browla/IInterfaceCallback.h"

namespace browla {
namespace {

// Argument i as text; a missing or non-text argument reads as the empty text.
std::string text(CefRefPtr<CefListValue> args, size_t i)
{
    if (!args || i >= args->GetSize() || args->GetType(i) != VTYPE_STRING)
        return std::string();
    return args->GetString(i).ToString();
}

MessageRoute toDelegate(std::function<void(CefBrowserDelegate*, RouteTarget&, CefRefPtr<CefListValue>)> fn)
{
    return [fn](RouteTarget& target, CefRefPtr<CefListValue> args) {
        target.delegate([&](CefBrowserDelegate* d) { fn(d, target, args); });
    };
}

std::map<std::string, MessageRoute> buildRoutes()
{
    std::map<std::string, MessageRoute> routes;
    // Application callback.
    routes["msg_enter_web_class"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (!t.callback)
            return;
        std::string v[7];
        for (size_t i = 0; i < 7; ++i)
            v[i] = text(a, i);
        t.callback->EnterWebClass(
            v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str(), v[6].c_str());
    };
    routes["msg_open_class_v2"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (!t.callback)
            return;
        const std::string type = text(a, 0);
        const std::string classId = text(a, 1);
        t.callback->EnterNAClass(type.c_str(), classId.c_str(), "", "", "", "");
    };
    routes["msg_new_tab"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (t.callback)
            t.callback->OpenNewTab(text(a, 0).c_str());
    };
    routes["msg_js_call"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (t.callback && text(a, 0) == "exitClassRoom")
            t.callback->ExitClass();
    };
    routes["msg_log_to_file"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (t.callback)
            t.callback->WriteLog(text(a, 0).c_str());
    };
    // The view's delegate.
    routes["msg_login_success"]
        = toDelegate([](CefBrowserDelegate* d, RouteTarget& t, auto) { d->onMsgLoginSuccess(t.url.c_str()); });
    routes["msg_DCWContainerReady"]
        = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnDCWContainerReady(); });
    routes["msg_BZDCWContainerReady"]
        = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnBZDCWContainerReady(); });
    routes["msg_BZDCWLoadReady"] = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnBZDCWLoadReady(); });
    routes["msg_BZDCWLoadError"] = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnBZDCWLoadError(); });
    routes["msg_DBContainterToOrvale"] = toDelegate([](CefBrowserDelegate* d, RouteTarget& t, auto a) {
        d->OnDBContainerCMDToOrvale(t.browserId, text(a, 0).c_str());
    });
    routes["msg_BZDBContainterToOrvale"] = toDelegate([](CefBrowserDelegate* d, RouteTarget& t, auto a) {
        d->OnBZContainerCMDToOrvale(t.browserId, text(a, 0).c_str());
    });
    routes["snapShot"] = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnSnapShot(); });
    routes["openUrl"]
        = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto a) { d->OnOpenUrl(text(a, 0).c_str()); });
    routes["makeMarker"] = toDelegate([](CefBrowserDelegate* d, RouteTarget&, auto) { d->OnMakeMarker(); });
    return routes;
}

} // namespace

const std::map<std::string, MessageRoute>& messageRoutes()
{
    static const std::map<std::string, MessageRoute> routes = buildRoutes();
    return routes;
}

bool routeMessage(RouteTarget& target, CefRefPtr<CefProcessMessage> message)
{
    if (!message)
        return false;
    const auto& routes = messageRoutes();
    const auto it = routes.find(message->GetName().ToString());
    if (it == routes.end())
        return false;
    it->second(target, message->GetArgumentList());
    return true;
}

} // namespace browla
