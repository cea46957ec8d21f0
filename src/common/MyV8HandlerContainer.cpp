#include "MyV8Handler.h"

// Courseware container functions.
// Each answers false until its functions arrive.

bool MyV8Handler::onSetDCWContainerReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onSendToHost(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onSetBZDCWContainerReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onSetBZDCWLoadReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onSetBZDCWLoadError(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onBZSendToHost(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
