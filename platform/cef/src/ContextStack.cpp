/*
 * Searches from the top, so nested entries of one context unwind one by one.
 */
#include "ContextStack.h"

void ContextStack::pop(CefV8Context* context)
{
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->get() == context) {
            // base() of the next reverse iterator points at the element found.
            stack_.erase(std::next(it).base());
            return;
        }
    }
}
