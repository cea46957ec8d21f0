#pragma once

#include <jsc/jsc.h>
#include <string>

#include "include/cef_v8.h"

namespace cefwebkit {

class WebContext;

// The current context when it can still make objects, or null.
CefRefPtr<WebContext> currentContextForCreate();

// A script value on JavaScriptCore: plain values (undefined, null, bool, number, string) are copied out and belong
// to no context; objects keep their JSCValue and the context they were made in. Engine references are only touched
// on the renderer thread; a reference released elsewhere is handed to the renderer thread to be freed there.
class WebValue : public CefV8Value
{
public:
    enum Kind { Undefined, Null, Bool, Number, String, Object };

    explicit WebValue(Kind kind);
    WebValue(bool value);
    WebValue(double value);
    WebValue(std::string value);
    // Takes the reference.
    WebValue(JSCValue* object, CefRefPtr<WebContext> context);
    ~WebValue() override;

    // A value of the page (a reference taken, not transferred).
    static CefRefPtr<CefV8Value> wrap(JSCValue* value, CefRefPtr<WebContext> context);
    // A new reference for use in context; null when the value belongs to another context or is no longer valid.
    static JSCValue* toEngine(CefRefPtr<CefV8Value> value, WebContext* context);

    bool IsValid() override;
    bool IsUndefined() override;
    bool IsNull() override;
    bool IsBool() override;
    bool IsInt() override;
    bool IsUInt() override;
    bool IsDouble() override;
    bool IsDate() override;
    bool IsString() override;
    bool IsObject() override;
    bool IsArray() override;
    bool IsArrayBuffer() override;
    bool IsFunction() override;
    bool IsSame(CefRefPtr<CefV8Value> that) override;

    bool GetBoolValue() override;
    int32 GetIntValue() override;
    uint32 GetUIntValue() override;
    double GetDoubleValue() override;
    CefString GetStringValue() override;

    bool HasException() override { return exception_ != nullptr; }
    CefRefPtr<CefV8Exception> GetException() override { return exception_; }
    bool ClearException() override;
    bool WillRethrowExceptions() override { return rethrow_; }
    bool SetRethrowExceptions(bool rethrow) override;

    bool HasValue(const CefString& key) override;
    bool HasValue(int index) override;
    bool DeleteValue(const CefString& key) override;
    bool DeleteValue(int index) override;
    CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
    CefRefPtr<CefV8Value> GetValue(int index) override;
    bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override;
    bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
    bool GetKeys(std::vector<CefString>& keys) override;
    int GetArrayLength() override;

    size_t GetArrayBufferByteLength() override;
    bool GetArrayBufferData(void* buffer, size_t capacity, size_t& length) override;

    CefString GetFunctionName() override;
    CefRefPtr<CefV8Handler> GetFunctionHandler() override;
    CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override;
    CefRefPtr<CefV8Value> ExecuteFunctionWithContext(
        CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override;

    JSCValue* object() const { return object_; }

private:
    bool usable();
    bool isObjectValue();

    Kind kind_;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    JSCValue* object_ = nullptr;
    CefRefPtr<WebContext> context_;
    CefRefPtr<CefV8Exception> exception_;
    bool rethrow_ = false;
    IMPLEMENT_REFCOUNTING(WebValue);
};

} // namespace cefwebkit
