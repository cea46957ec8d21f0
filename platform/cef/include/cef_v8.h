#pragma once

#include <vector>

#include "include/cef_base.h"

class CefBrowser;
class CefFrame;
class CefV8Value;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

// A script error: message and where it happened.
class CefV8Exception : public CefBaseRefCounted
{
public:
    CefV8Exception(const CefString& message, const CefString& resource, const CefString& sourceLine, int line)
        : message_(message)
        , resource_(resource)
        , source_line_(sourceLine)
        , line_(line)
    { }
    CefString GetMessage() const { return message_; }
    CefString GetSourceLine() const { return source_line_; }
    CefString GetScriptResourceName() const { return resource_; }
    int GetLineNumber() const { return line_; }
    int GetStartPosition() const { return 0; }
    int GetEndPosition() const { return 0; }
    int GetStartColumn() const { return 0; }
    int GetEndColumn() const { return 0; }

private:
    CefString message_;
    CefString resource_;
    CefString source_line_;
    int line_;
    IMPLEMENT_REFCOUNTING(CefV8Exception);
};

// One frame of a script stack.
class CefV8StackFrame : public CefBaseRefCounted
{
public:
    CefV8StackFrame(const CefString& function, const CefString& script, int line)
        : function_(function)
        , script_(script)
        , line_(line)
    { }
    bool IsValid() const { return true; }
    CefString GetScriptName() const { return script_; }
    CefString GetScriptNameOrSourceURL() const { return script_; }
    CefString GetFunctionName() const { return function_; }
    int GetLineNumber() const { return line_; }
    int GetColumn() const { return 0; }
    bool IsEval() const { return false; }
    bool IsConstructor() const { return false; }

private:
    CefString function_;
    CefString script_;
    int line_;
    IMPLEMENT_REFCOUNTING(CefV8StackFrame);
};

// The script stack of an uncaught exception (as far as the engine knows it).
class CefV8StackTrace : public CefBaseRefCounted
{
public:
    explicit CefV8StackTrace(std::vector<CefRefPtr<CefV8StackFrame>> frames = {})
        : frames_(std::move(frames))
    { }
    static CefRefPtr<CefV8StackTrace> GetCurrent(int frame_limit);
    bool IsValid() const { return true; }
    int GetFrameCount() const { return static_cast<int>(frames_.size()); }
    CefRefPtr<CefV8StackFrame> GetFrame(int index) const
    {
        return index >= 0 && index < GetFrameCount() ? frames_[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::vector<CefRefPtr<CefV8StackFrame>> frames_;
    IMPLEMENT_REFCOUNTING(CefV8StackTrace);
};

// Native side of page functions. Runs on the renderer thread. Return true when the call was handled: then
// retval is the result, or a non-empty exception text is thrown in the page. False gives the page undefined.
class CefV8Handler : public virtual CefBaseRefCounted
{
public:
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception)
        = 0;
};

// Told when the bytes handed to CefV8Value::CreateArrayBuffer are no longer needed.
class CefV8ArrayBufferReleaseCallback : public virtual CefBaseRefCounted
{
public:
    virtual void ReleaseBuffer(void* buffer) = 0;
};

// Property accessors and interceptors are not offered by this engine; objects are plain objects.
class CefV8Accessor : public virtual CefBaseRefCounted
{
};
class CefV8Interceptor : public virtual CefBaseRefCounted
{
};

// A script context: the global scope of one document of one frame. Used on the renderer thread; a reference may be
// released on any thread.
class CefV8Context : public virtual CefBaseRefCounted
{
public:
    // The context of the running script or native function, or the one last entered.
    static CefRefPtr<CefV8Context> GetCurrentContext();
    static CefRefPtr<CefV8Context> GetEnteredContext();
    static bool InContext();

    // False once the context's document is gone.
    virtual bool IsValid() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual CefRefPtr<CefFrame> GetFrame() = 0;
    virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
    // Fails (false) on a released context. Every Enter needs its Exit.
    virtual bool Enter() = 0;
    virtual bool Exit() = 0;
    virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
    virtual bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
        CefRefPtr<CefV8Exception>& exception)
        = 0;
};

// A script value. Objects, arrays, functions and ArrayBuffers belong to the context they were made in; the other
// kinds belong to none. Created and used on the renderer thread; a reference may be released on any thread.
class CefV8Value : public virtual CefBaseRefCounted
{
public:
    typedef cef_v8_accesscontrol_t AccessControl;
    typedef cef_v8_propertyattribute_t PropertyAttribute;

    static CefRefPtr<CefV8Value> CreateUndefined();
    static CefRefPtr<CefV8Value> CreateNull();
    static CefRefPtr<CefV8Value> CreateBool(bool value);
    static CefRefPtr<CefV8Value> CreateInt(int32 value);
    static CefRefPtr<CefV8Value> CreateUInt(uint32 value);
    static CefRefPtr<CefV8Value> CreateDouble(double value);
    static CefRefPtr<CefV8Value> CreateString(const CefString& value);
    // The following need a current context (see CefV8Context::Enter); without one they give an empty reference.
    static CefRefPtr<CefV8Value> CreateObject(
        CefRefPtr<CefV8Accessor> accessor, CefRefPtr<CefV8Interceptor> interceptor);
    static CefRefPtr<CefV8Value> CreateArray(int length);
    static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);
    // The page gets its own copy of the bytes; the release callback is told at once.
    static CefRefPtr<CefV8Value> CreateArrayBuffer(
        void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback);
    static CefRefPtr<CefV8Value> CreateArrayBufferFromBuffer(const void* buffer, size_t length);

    virtual bool IsValid() = 0;
    virtual bool IsUndefined() = 0;
    virtual bool IsNull() = 0;
    virtual bool IsBool() = 0;
    virtual bool IsInt() = 0;
    virtual bool IsUInt() = 0;
    virtual bool IsDouble() = 0;
    virtual bool IsDate() = 0;
    virtual bool IsString() = 0;
    virtual bool IsObject() = 0;
    virtual bool IsArray() = 0;
    virtual bool IsArrayBuffer() = 0;
    virtual bool IsFunction() = 0;
    virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

    // Typed reads give 0, false or "" for values of another kind; GetIntValue and GetUIntValue read every int
    // value (an unsigned one above 2^31 reads negative through GetIntValue).
    virtual bool GetBoolValue() = 0;
    virtual int32 GetIntValue() = 0;
    virtual uint32 GetUIntValue() = 0;
    virtual double GetDoubleValue() = 0;
    virtual CefString GetStringValue() = 0;

    virtual bool HasException() = 0;
    virtual CefRefPtr<CefV8Exception> GetException() = 0;
    virtual bool ClearException() = 0;
    virtual bool WillRethrowExceptions() = 0;
    virtual bool SetRethrowExceptions(bool rethrow) = 0;

    virtual bool HasValue(const CefString& key) = 0;
    virtual bool HasValue(int index) = 0;
    virtual bool DeleteValue(const CefString& key) = 0;
    virtual bool DeleteValue(int index) = 0;
    // A missing property gives the undefined value.
    virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
    virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
    virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) = 0;
    virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
    virtual bool GetKeys(std::vector<CefString>& keys) = 0;
    virtual int GetArrayLength() = 0;

    virtual size_t GetArrayBufferByteLength() = 0;
    // Copies the ArrayBuffer's bytes into the caller's buffer, at most capacity bytes; length gets the number copied.
    virtual bool GetArrayBufferData(void* buffer, size_t capacity, size_t& length) = 0;

    virtual CefString GetFunctionName() = 0;
    virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
    // Calls a function; object may be empty (no receiver). A thrown exception gives an empty reference and is kept
    // in HasException()/GetException() of this function value.
    virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
    virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(
        CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
        = 0;
};
