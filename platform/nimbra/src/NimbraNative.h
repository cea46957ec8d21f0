#pragma once
#include "nimbra/NimbraApi.h"

#include <string>

namespace nimbra {

// The generic entry point: each of the SDK's method names drives the room as its own entry point does, and
// "createEngine", "getVersion" and "getFunctionList" are answered from the SDK's thread. Other names only leave
// their journal line.
class NimbraNative
{
public:
    static void call(const std::string& method, const std::string& params, NimbraNativeReply reply);
    // The names it serves, in the order "getFunctionList" lists them.
    static const char* const kMethods[];
    static const int kMethodCount;
};

} // namespace nimbra
