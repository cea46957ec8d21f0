#include "MyV8Handler.h"

// The cmd function of NaBridge.
// Each answers false until its functions arrive.

bool MyV8Handler::onCallCmd(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
