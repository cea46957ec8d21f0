#pragma once

#include "ClientApp.h"
#include "IAbilityManager.h"
#include "MyV8Handler.h"

#include "include/cef_load_handler.h"
#include "include/cef_render_process_handler.h"

#include <functional>
#include <map>
#include <vector>

namespace client {

// The application object of every renderer process: takes over the browser process's extra information, builds
// the bridge in the contexts of trusted documents, keeps one ability manager per frame, routes the browser
// process's messages and remembers the courseware container frames.
class ClientAppRenderer : public ClientApp, public CefRenderProcessHandler, public CefLoadHandler
{
public:
    ClientAppRenderer();

    void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) override
    { }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
    void OnWebKitInitialized() override;
    void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
        NavigationType navigation_type, bool is_redirect) override;
    void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
        CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stackTrace) override;
    void OnFocusedNodeChanged(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefDOMNode> node) override
    { }
    bool OnProcessMessageReceived(
        CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

    void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transition_type) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
        const CefString& errorText, const CefString& failedUrl) override;

    // The outside vendor's courseware container address ("dcwHost" + "/dcw/app/container"); empty without a host.
    static std::string vendorContainerAddress();

private:
    using MessageHandler
        = void (ClientAppRenderer::*)(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool&);

    void onMsgSetCookie(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgGetCookie(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgUpdateAvailable(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgUpdateDownloadProgress(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgUpdateDownloadResult(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgReloadConfig(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgExecuteV8Handler(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgSetStudentId(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onMsgRenderExit(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onSystemInfoCallBack(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);
    void onImageDataCallBack(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool& handled);

    // Calls the page function waiting for (message name, id at position 0) with the arguments made in its context.
    void answer(CefRefPtr<CefProcessMessage> message, bool& handled, bool remove,
        const std::function<CefV8ValueList(CefRefPtr<CefListValue>)>& arguments);

    // Takes the context out of bridged_; false when it never got the bridge.
    bool forgetBridged(CefRefPtr<CefV8Context> context);

    CefRefPtr<MyV8Handler> v8_handler_;
    std::vector<CefRefPtr<CefV8Context>> bridged_; // the live contexts that got the bridge
    std::map<int64, CefRefPtr<ability::IAbilityManager>> ability_managers_;

    IMPLEMENT_REFCOUNTING(ClientAppRenderer);
};

} // namespace client
