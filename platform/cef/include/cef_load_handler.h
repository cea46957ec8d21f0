/*
 * Lets a client follow page loads by overriding the events it cares about; the empty default
 * bodies make the others do nothing. Browser and frame arrive as counted references, so an
 * override that stores one keeps that object alive after the call.
 */
#pragma once

#include "include/cef_browser.h"
#include "include/cef_frame.h"

// Load events of a browser's frames, on the renderer thread.
class CefLoadHandler : public virtual CefBaseRefCounted
{
public:
    typedef cef_errorcode_t ErrorCode;
    typedef cef_transition_type_t TransitionType;

    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward)
    { }
    virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transition_type)
    { }
    virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) { }
    virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
        const CefString& errorText, const CefString& failedUrl)
    { }
};
