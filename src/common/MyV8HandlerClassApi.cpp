#include "MyV8Handler.h"

// classApi and the feature query.
// Each answers false until its functions arrive.

bool MyV8Handler::onClassApiSetCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onClassApiCall(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onIsSupportFeatureCall(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}
