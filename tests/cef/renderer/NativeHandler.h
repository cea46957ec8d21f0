#pragma once

#include "TestRendererApp.h"
#include "include/cef_v8.h"

// Page functions of window.native, dispatched on the name each was created with.
class NativeHandler : public CefV8Handler
{
public:
    explicit NativeHandler(CefRefPtr<TestRendererApp> app)
        : app_(app)
    { }

    // Installs window.native in the context's global object.
    static void install(CefRefPtr<TestRendererApp> app, CefRefPtr<CefV8Context> context);

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override;

    // Engine value to a list entry: strings, bools, ints, doubles, ArrayBuffers (as binary), arrays; else null.
    static void toList(CefRefPtr<CefListValue> list, size_t index, CefRefPtr<CefV8Value> value);

private:
    CefRefPtr<TestRendererApp> app_;
    IMPLEMENT_REFCOUNTING(NativeHandler);
};
