#pragma once

#include <string>

// The SDK's answer to one callNative, copied off the SDK's thread.
struct CallNativeCallBackData
{
    std::string method;
    std::string data;
};
