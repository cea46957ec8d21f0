#include "MyV8Handler.h"

// Class entry and switching functions of NaBridge.
// Each answers false until its functions arrive.

bool MyV8Handler::onCallOpenClass(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallOpenClassV2(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallExitClassRoom(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSwitchToDb(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSwitchToNA(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSwitchLine(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSwitchToH5Class(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
