/*
 * Hands out one shared holder, created on first use and never deleted.
 */
#include "CallJsContext.h"

CallJsContext* CallJsContext::Instance()
{
    static CallJsContext* instance = new CallJsContext;
    return instance;
}
