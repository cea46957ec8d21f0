#pragma once

#include "IQuentaHandler.h"

// NaBridge.Quenta, the AI-course classroom's page functions. The classroom arrives here; until then the four
// functions answer true and do nothing.
class QuentaHandler : public IQuentaHandler
{
public:
    QuentaHandler() = default;
    ~QuentaHandler() override = default;

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override;
    void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
};
