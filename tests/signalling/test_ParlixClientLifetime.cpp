// The signalling client freed from inside one of its own callbacks.
#include "InheritedSockets.h"
#include "SignallingEndpoint.h"
#include "SignallingTestSupport.h"

#include <parlix/SDKInterface.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace signallingtest;

namespace {

std::atomic<parlix_sdk::SDKInterface*> g_client { nullptr };
std::atomic<bool> g_destroyed { false };

void destroyOnClose()
{
    parlix_sdk::destroySDK(g_client.exchange(nullptr));
    g_destroyed = true;
}

} // namespace

TEST(ParlixClientLifetime, DestroyFromTheCloseCallbackReturnsAndFreesTheClientLater)
{
    SignallingEndpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    parlix_sdk::SDKConfig config;
    config.enterConfig = R"({"url":")" + endpoint.roomAddress("r", "u", "n") + R"("})";
    config.closeCallback = &destroyOnClose;
    g_client = parlix_sdk::createSDK();
    g_client.load()->configure(&config);
    g_client.load()->start();
    ASSERT_TRUE(endpoint.waitForEnters(1, 5000));

    // The endpoint ends the room: the close callback frees the client on the client's own thread.
    endpoint.closeRoom();
    ASSERT_TRUE(waitUntil([] { return g_destroyed.load(); }));
    EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 0; }));
    endpoint.stop();
}

// The client's connection is close-on-exec: a child process the program starts (the SDK process) holds none of it,
// so closing it in the program ends it.
TEST(ParlixClientLifetime, AChildProcessHoldsNoSignallingConnection)
{
    SignallingEndpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    parlix_sdk::SDKConfig config;
    config.enterConfig = R"({"url":")" + endpoint.roomAddress("r", "u", "n") + R"("})";
    parlix_sdk::SDKInterface* client = parlix_sdk::createSDK();
    client->configure(&config);
    client->start();
    ASSERT_TRUE(endpoint.waitForEnters(1, 5000));
    const std::set<std::string> connection = inherited::connectionsTo(endpoint.port());
    ASSERT_FALSE(connection.empty());
    for (const std::string& inode : inherited::heldByAChild())
        EXPECT_EQ(connection.count(inode), 0u) << inode;
    parlix_sdk::destroySDK(client);
    EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 0; }));
    endpoint.stop();
}
