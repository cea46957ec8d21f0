/*
 * Declares the object that CEF calls when a page uses a bridge function. Execute finds the name in
 * kEntries and calls the member function stored beside it; the member functions share one
 * signature so that a single table can hold them. Names outside the table go to the three helper
 * handlers held as members. The owner passes on context releases and incoming system and image
 * data through the On... methods, which are not part of the CEF handler interface. Lifetime
 * follows the CEF reference count.
 */
#pragma once

#include "IQuentaHandler.h"
#include "LumoVxHandler.h"
#include "MarnixHandler.h"
#include "SendBuffer.h"

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

#include <cstdint>
#include <memory>

// The engine handler of one JavaScript context: serves every bridge function installed into it (all but
// NaBridge.Corvel's) by name, and offers names it does not serve to LumoVx, Quenta and Marnix in this order.
class MyV8Handler : public CefV8Handler
{
public:
    // Also asks BridgeFactories for the Quenta handler, so a factory installed after this point
    // has no effect on this object.
    MyV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context);
    ~MyV8Handler() override;

    // True means the name was served. What an operation puts in retval becomes the value of the
    // page's call, and a text in exception is thrown as a script error.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override;
    // Not an override: CefV8Handler has no such method, so CEF does not call it by itself. The
    // caller has to pass the context being released while it still exists, because stored entries
    // are found by comparing with it.
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
    // May be called outside any V8 context: the text is copied into a task that enters the stored
    // context itself.
    void OnSystemInfoCallBack(const std::string& name, const std::string& text);
    // The list is read by position, with five numbers from index 1 and the file path at index 6; a
    // null list counts as zeros and an empty path.
    void OnImageDataCallBack(const std::string& name, CefRefPtr<CefListValue> list);

    // Returns a counted reference, so the browser object stays alive for the caller even if this
    // handler goes.
    CefRefPtr<CefBrowser> browser() const { return browser_; }
    // The context given at construction. It is not reset by OnContextReleased, so a non-null
    // result alone does not show that the page still exists; IsValid does.
    CefRefPtr<CefV8Context> context() const { return context_; }
    // The address of the context's frame: cookies are that frame's own.
    std::string frameUrl() const;
    // Refers to a member of this object, so the caller must hold a reference to the handler for as
    // long as it uses the buffer.
    const SendBuffer& videoSendBuffer() const { return video_; }

    using Operation = bool (MyV8Handler::*)(
        const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&);
    // One row of the dispatch table. To add a bridge function, declare a member with the Operation
    // signature, add its row in the source file and raise the array size in both places.
    struct Entry
    {
        // Compared with strcmp, so it must be a zero-terminated text that lasts as long as the
        // static table; null is not allowed.
        const char* name;
        // Called on the handler that received the page's call, with the arguments of Execute
        // passed through unchanged.
        Operation operation;
    };
    // The names this handler serves itself, in the order they are compared.
    static const Entry kEntries[63];

    // Classroom SDK functions of the window object Orvale.
    bool onCallInitCore(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallDestroyCore(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallStartRoom(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallStopRoom(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSendSignalMessage(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSendAudioData(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSendVideoData(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetCameraCtrl(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetMicphoneCtrl(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetSpeakerCtrl(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetLogLevel(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // A page function kept after the call has ended holds its page alive. Storage for such values
    // therefore needs a matching clean-up in OnContextReleased, which goes through callback_map_,
    // g_mapCoreId2Callback, g_jsCallbackMap and m_lmJsCallBack.
    bool onCallRegisterSignalCommonCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterAudioDataCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterVideoDataCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterDeviceCommonCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterCoreCommonCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterNetworkCommonCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallRegisterLogCommonCallBack(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Courseware container functions.
    bool onSetDCWContainerReady(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onSendToHost(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // The BZ functions have table rows and operations of their own, so a change to
    // onSetDCWContainerReady or onSendToHost does not carry over to them by itself.
    bool onSetBZDCWContainerReady(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onSetBZDCWLoadReady(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onSetBZDCWLoadError(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onBZSendToHost(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Account, update and window functions of NaBridge.
    bool onCallSetCookie(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetCookie(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallClearCookie(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // The name is passed to each operation although the table has already matched it, since all
    // rows share the one signature.
    bool onCallGetVersion(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetMachineID(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetChannelID(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetOSVersion(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallCheckUpdate(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallCheckUpdateManual(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallReload(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Declarations are grouped by subject and the rows of kEntries are in another order; only the
    // order of the rows affects the lookup.
    bool onCallLogout(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetOpenClassCallback(const CefString& name, CefRefPtr<CefV8Value> object,
        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetLogoutCallback(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetNetErrorCallback(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetWinSize(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallIsWindows(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetScreenWidth(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallGetScreenHeight(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSetJsCallback(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallLog(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallOpenExternal(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onSC(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onLoginSuccess(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Class entry and switching functions of NaBridge.
    bool onCallOpenClass(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Names are compared whole, so a name that merely begins like another one still reaches its
    // own operation.
    bool onCallOpenClassV2(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallExitClassRoom(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSwitchToDb(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSwitchToNA(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSwitchLine(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallSwitchToH5Class(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // The cmd function of NaBridge.
    bool onCallCmd(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Page file downloads.
    bool onCallDownloadFile(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Served from the table under FUNC_DOWNLOAD_STOP, separately from Marnix's "downloadFile"
    // method, which is a parameter of its native call and not a function name looked up here.
    bool onCallStopDownloadFile(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onCallCheckFileStatus(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // Homework download and state.
    bool onCallGetHomeworkState(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // CEF allows V8 values to be used only on the thread that created them. That applies to the
    // three page functions JsDownloadHomework takes, as its work runs on a different thread.
    bool onCallDownloadHomework(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    // classApi and the feature query.
    bool onClassApiSetCallback(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onClassApiCall(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool onIsSupportFeatureCall(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);

private:
    // The homework folder of the digest when it holds "story.html", else "" (a folder without it is deleted).
    std::string JsGetHomeworkState(const std::string& md5);
    // Fetches, checks and unpacks the digest's archive on a thread of its own.
    void JsDownloadHomework(const std::string& md5, const std::string& url, CefRefPtr<CefV8Value> progress,
        CefRefPtr<CefV8Value> extract, CefRefPtr<CefV8Value> error);
    // Sends "msg_on_enter_class" with the text of argument 0 (openClass, switchLine).
    void _callOpenClass(const CefV8ValueList& arguments);
    // Sends "msg_DBContainterToOrvale" with the command text.
    void SendCMDToOrvale(const std::string& text);

    // Set once in the constructor and, like context_, not changed by the shown clean-up on context
    // release.
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefV8Context> context_;
    // Owned by this handler alone and null when the factory gives none. Deleting it through the
    // interface works because IQuentaHandler has a virtual destructor.
    std::unique_ptr<IQuentaHandler> quenta_;
    SendBuffer video_;
    SendBuffer audio_;
    // Holds no data of its own; results go to the global g_jsCallBack, which the Marnix members of
    // all handlers in the process share.
    MarnixHandler marnix_;
    // Also without data: the registered functions are in the global m_lmJsCallBack, so a
    // registration made through one handler replaces that of another.
    LumoVxHandler lumovx_;
    // A counted reference to a page value, released first in the destructor.
    CefRefPtr<CefV8Value> classApiFunction_;

    // Supplies AddRef and Release, and the object deletes itself when the last reference goes.
    // Create it with new, hold it in a CefRefPtr, and never delete it directly or place it on the
    // stack.
    IMPLEMENT_REFCOUNTING(MyV8Handler);
};
