/*
 * Dispatches process messages from web pages by name through a table of functions. routeMessage
 * looks the name up and runs the route with the target, which carries the view's address, the
 * reply function, the application callback and access to the view's delegate. Routes read their
 * arguments by position and then use the shared cookie jar, call the application or the delegate,
 * or send a message back. The table is built once and not changed afterwards.
 */
#include "MessageRoutes.h"

#include "CookieStore.h"
#include "browla/CefBrowserDelegate.h"
#include "browla/IInterfaceCallback.h"
#include "browla/UpdateCallBack.h"

#include <cstdio>

namespace browla {
namespace {

// Argument i as text; a missing or non-text argument reads as the empty text.
std::string text(CefRefPtr<CefListValue> args, size_t i)
{
    if (!args || i >= args->GetSize() || args->GetType(i) != VTYPE_STRING)
        return std::string();
    return args->GetString(i).ToString();
}

// Only a true integer is read; a missing argument, or a number sent as a double, gives 0.
int intAt(CefRefPtr<CefListValue> args, size_t i)
{
    return args && i < args->GetSize() && args->GetType(i) == VTYPE_INT ? args->GetInt(i) : 0;
}

// Cookie messages name the asking frame's address at position i (a bridged sub-frame's own); without it, the
// view's.
std::string cookieUrl(const RouteTarget& target, CefRefPtr<CefListValue> args, size_t i)
{
    const std::string url = text(args, i);
    return url.empty() ? target.url : url;
}

void reply(RouteTarget& target, CefRefPtr<CefProcessMessage> message)
{
    if (target.reply)
        target.reply(message);
}

// The id goes in position 0, so the page's side can match the reply to its request; further
// results start at position 1.
CefRefPtr<CefProcessMessage> withId(const char* name, int id)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    message->GetArgumentList()->SetInt(0, id);
    return message;
}

void sendStudentId(RouteTarget& target, const std::string& id)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("msg_set_student_id");
    message->GetArgumentList()->SetString(0, id);
    reply(target, message);
}

// Messages the main program has no operation for: one debug line, never their texts.
MessageRoute noOperation(const char* name)
{
    // The pointer itself is captured, not a copy of the text, so name must outlive the table; the
    // callers pass literals.
    return [name](RouteTarget&, CefRefPtr<CefListValue>) { std::fprintf(stderr, "browla: %s: no operation\n", name); };
}

// Wraps a delegate call as a route, leaving it to target.delegate to supply the delegate.
MessageRoute toDelegate(std::function<void(CefBrowserDelegate*, RouteTarget&, CefRefPtr<CefListValue>)> fn)
{
    return [fn](RouteTarget& target, CefRefPtr<CefListValue> args) {
        // This function captures by reference, so target.delegate has to run it before it returns;
        // run later, it would find target and args gone.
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
        // The seven texts keep their order from the message to the call. They are held in v so
        // that the pointers stay valid while EnterWebClass runs.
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
        // The message brings only type and class; the sign-in is read from the jar for the view's
        // own address, not for an address named in the message.
        const CookieStore::SignIn in = CookieStore::shared().signInFor(t.url);
        t.callback->EnterNAClass(type.c_str(), classId.c_str(), in.studentId.c_str(), in.authorization.c_str(),
            in.parentId.c_str(), in.token.c_str());
    };
    routes["msg_new_tab"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        if (t.callback)
            t.callback->OpenNewTab(text(a, 0).c_str());
    };
    routes["msg_js_call"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        const std::string function = text(a, 0);
        // This one function has an effect; any other is logged by name, without its arguments.
        if (function != "exitClassRoom") {
            std::fprintf(stderr, "browla: msg_js_call %s: no operation\n", function.c_str());
            return;
        }
        if (t.callback)
            t.callback->ExitClass();
    };
    // Cookies of the page's host, the student id and updates.
    routes["msg_set_cookie"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        const int id = intAt(a, 0);
        const std::string name = text(a, 1);
        const std::string value = text(a, 2);
        // The arguments are id, name, value, days and address. The address is resolved once, so
        // the jar and the delegate get the same one.
        const std::string url = cookieUrl(t, a, 4);
        // Days of 0, also the reading of a missing argument, make a cookie that ends with the
        // program.
        CookieStore::shared().set(url, name, value, intAt(a, 3));
        // Sent after the jar has been updated, so a page that reads the cookie on this reply meets
        // the new state.
        reply(t, withId("msg_set_cookie", id));
        t.delegate([&](CefBrowserDelegate* d) { d->OnWebSetCookie(name.c_str(), value.c_str(), url.c_str()); });
        // A changed student id is also announced by a message of its own, after the reply.
        if (name == "studentId")
            sendStudentId(t, value);
    };
    routes["msg_get_cookie"] = [](RouteTarget& t, CefRefPtr<CefListValue> a) {
        CefRefPtr<CefDictionaryValue> cookies = CefDictionaryValue::Create();
        // forUrl lists longest paths first, so keeping the first of each name gives the same
        // choice as CookieStore::value.
        for (const CookieStore::Cookie& c : CookieStore::shared().forUrl(cookieUrl(t, a, 1))) {
            if (!cookies->HasKey(c.name)) // the longest path's cookie of a name wins
                cookies->SetString(c.name, c.value);
        }
        CefRefPtr<CefProcessMessage> message = withId("msg_get_cookie", intAt(a, 0));
        message->GetArgumentList()->SetDictionary(1, cookies);
        reply(t, message);
    };
    // Sends no reply. The address is at position 1, as for msg_get_cookie.
    routes["msg_clear_cookie"]
        = [](RouteTarget& t, CefRefPtr<CefListValue> a) { CookieStore::shared().clear(cookieUrl(t, a, 1)); };
    // Announces an empty student id; the cookies themselves stay in the jar.
    routes["msg_logout"] = [](RouteTarget& t, CefRefPtr<CefListValue>) { sendStudentId(t, std::string()); };
    routes["msg_update_check"] = [](RouteTarget&, CefRefPtr<CefListValue> a) {
        // Anything but a boolean at position 1 counts as false.
        Browla_UpdateCheckNewVersion(a && a->GetSize() > 1 && a->GetType(1) == VTYPE_BOOL && a->GetBool(1));
    };
    // Names registered without an operation still count as handled, so routeMessage returns true
    // for them.
    routes["msg_set_win_size"] = noOperation("msg_set_win_size");
    routes["msg_on_enter_class"] = noOperation("msg_on_enter_class");
    routes["msg_update_install"] = noOperation("msg_update_install");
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
        // The browser's id goes along with the text, so the delegate can tell which browser sent
        // it.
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
    // Built on the first call under C++'s thread-safe initialization; being const from then on,
    // the map can be read from several threads.
    static const std::map<std::string, MessageRoute> routes = buildRoutes();
    return routes;
}

// False means that no route has this name, so the caller may handle the message otherwise. True
// says only that a route ran: without a callback, for example, msg_new_tab does nothing and the
// result is still true.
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
