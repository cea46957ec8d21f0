/*
 * Carries the address and method of one navigation as plain text. A new request has an empty
 * address and the method "GET" until the setters replace them; neither setter checks its text.
 */
#pragma once

#include "include/cef_base.h"

// The request of a navigation.
class CefRequest : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefRequest> Create() { return new CefRequest(); }

    bool IsReadOnly() const { return true; }
    CefString GetURL() const { return url_; }
    void SetURL(const CefString& url) { url_ = url; }
    CefString GetMethod() const { return method_; }
    void SetMethod(const CefString& method) { method_ = method; }

private:
    CefRequest() = default;
    CefString url_;
    CefString method_ = "GET";
    IMPLEMENT_REFCOUNTING(CefRequest);
};
