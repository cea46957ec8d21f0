#include "ParlixClient.h"

#include <thread>

namespace parlix_sdk {

SDKInterface* createSDK()
{
    return new ParlixClient();
}

void destroySDK(SDKInterface* sdk)
{
    auto* client = static_cast<ParlixClient*>(sdk);
    if (client && client->onOwnThread()) {
        // Called from one of the client's own callbacks: its thread cannot join itself, and the handler that runs
        // the callback goes on using the client when it returns. Another thread joins it and frees it.
        std::thread([client] { delete client; }).detach();
        return;
    }
    delete client;
}

} // namespace parlix_sdk
