#include "MyV8Handler.h"

// Homework download and state.
// Each answers false until its functions arrive.

bool MyV8Handler::onCallGetHomeworkState(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallDownloadHomework(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
