#pragma once

#include <QJSValue>
#include <memory>

#include "include/cef_v8.h"

namespace cefhost {

class ContextState;

// A script value: a QJSValue and, for objects, the context it belongs to. The QJSValue is only touched on the
// renderer thread; released elsewhere, its handle is handed to the renderer thread to be freed there.
class V8ValueImpl : public CefV8Value
{
public:
    V8ValueImpl(const QJSValue& value, const std::shared_ptr<ContextState>& context);
    ~V8ValueImpl() override;

    static CefRefPtr<CefV8Value> wrap(const QJSValue& value, const std::shared_ptr<ContextState>& context);
    // The value for use in context; false when it belongs to another context or is no longer valid.
    static bool toEngine(CefRefPtr<CefV8Value> value, ContextState* context, QJSValue& out);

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

    const QJSValue& value() const { return *value_; }
    // The owning context while it lives; null for values of no context.
    std::shared_ptr<ContextState> context() const { return context_.lock(); }

private:
    bool usable();
    bool isObjectValue();

    QJSValue* value_;
    std::weak_ptr<ContextState> context_;
    bool hasContext_;
    CefRefPtr<CefV8Exception> exception_;
    bool rethrow_ = false;

    IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

} // namespace cefhost
