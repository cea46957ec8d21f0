#pragma once

#include "include/cef_base.h"

// A document node. This engine keeps no document tree, so no node is ever handed out.
class CefDOMNode : public virtual CefBaseRefCounted
{
public:
    virtual bool IsElement() = 0;
    virtual CefString GetName() = 0;
    virtual CefString GetValue() = 0;
};
