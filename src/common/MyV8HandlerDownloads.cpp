#include "MyV8Handler.h"

// Page file downloads.
// Each answers false until its functions arrive.

bool MyV8Handler::onCallDownloadFile(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallStopDownloadFile(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallCheckFileStatus(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
