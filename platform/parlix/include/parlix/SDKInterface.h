#pragma once
#include <cstdint>
#include <string>

// The signalling framework of the own classroom line: one client per room, configured with the enter configuration
// (a JSON object whose "url" names the signalling endpoint) and a block of callbacks, started, and used to send
// room messages. Every callback runs on the client's own thread.
namespace parlix_sdk {

using RecvCallback = void (*)(std::string& message);
using EnterRoomCallback = void (*)(std::string message, int code, std::string extra);
using ReconnectCallback = void (*)(std::string text, int attempt, std::string url);
using ErrCallback = void (*)(int code, std::string& text);
using FillDataCallback = std::string (*)();
using CloseCallback = void (*)();
using UserInfoCallback = void (*)(std::string& data, int code);
using SendResultCallback = void (*)(std::string& result, std::string message, int code, std::string& extra);
using SpareCallback = void (*)();

// The configuration block, in its fixed field order.
struct SDKConfig
{
    std::string enterConfig;
    std::uint8_t reserved = 0;
    RecvCallback recvCallback = nullptr;
    EnterRoomCallback enterRoomCallback = nullptr;
    ReconnectCallback reconnectCallback = nullptr;
    ErrCallback errCallback = nullptr;
    FillDataCallback fillDataCallback = nullptr;
    CloseCallback closeCallback = nullptr;
    SpareCallback spare1 = nullptr;
    UserInfoCallback userInfoCallback = nullptr;
    SpareCallback spare2 = nullptr;
    SpareCallback spare3 = nullptr;
};

class SDKInterface
{
public:
    // Takes a copy of the block; a later configure replaces it (the next start uses it).
    virtual void configure(SDKConfig* config) = 0;
    // Connects to the endpoint of the enter configuration and enters the room; a second start reconnects.
    virtual void start() = 0;
    // Queues one message; its result arrives through callback. Returns the message's sequence number as text.
    virtual std::string send(const std::string& message, SendResultCallback callback) = 0;

protected:
    ~SDKInterface() = default;
};

SDKInterface* createSDK();
// Stops the client's thread (no callback runs afterwards) and frees it; null is ignored. From one of the client's
// own callbacks it returns at once, and the client ends once that callback has returned.
void destroySDK(SDKInterface* sdk);

} // namespace parlix_sdk
