#pragma once

#include <vector>

#include "include/cef_v8.h"

// The contexts entered on the renderer thread, the current one last.
class ContextStack
{
public:
    void push(CefRefPtr<CefV8Context> context) { stack_.push_back(context); }
    // Removes the latest entry of context.
    void pop(CefV8Context* context);
    CefRefPtr<CefV8Context> current() const { return stack_.empty() ? nullptr : stack_.back(); }
    void clear() { stack_.clear(); }

private:
    std::vector<CefRefPtr<CefV8Context>> stack_;
};
