#pragma once

#include "include/cef_values.h"

// A named message between the renderer and the browser process, with a list of arguments.
class CefProcessMessage : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name);

    bool IsValid() const { return true; }
    bool IsReadOnly() const { return false; }
    CefRefPtr<CefProcessMessage> Copy() const;
    CefString GetName() const { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }

private:
    CefProcessMessage(const CefString& name)
        : name_(name)
        , arguments_(CefListValue::Create())
    { }

    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
