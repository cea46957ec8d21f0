// Numbers on the signalling wire that no integer can hold, on both sides of the connection.
#include "SignallingEndpoint.h"
#include "SignallingTestSupport.h"

#include <parlix/ParlixFrameCodec.h>
#include <parlix/ParlixNumber.h>
#include <parlix/SDKInterface.h>

#include <asio.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

using namespace signallingtest;

namespace {

// Wire texts of numbers and what an int reader makes of them (-1: invalid).
const struct
{
    const char* text;
    // -1 stands for invalid here, so no row may use a genuine -1. The same text goes through
    // strtod in the first test and raw into error frames in the second.
    long long asInt;
} kNumbers[] = {
    { "7", 7 }, { "-2147483648", INT_MIN }, { "2147483647", INT_MAX }, { "2147483648", -1 }, { "1e300", -1 },
    { "-1e300", -1 }, { "2.5", -1 }, { "1e999", -1 }, // parsed as infinity
};

// The callbacks can run on the client's thread while the test polls the lists, so pushing and
// polling both take this lock.
std::mutex g_lock;
std::vector<int> g_errorCodes;
std::vector<std::string> g_results;

void onError(int code, std::string&)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_errorCodes.push_back(code);
}

void onResult(std::string&, std::string seq, int code, std::string&)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_results.push_back(seq + ":" + std::to_string(code));
}

} // namespace

TEST(ParlixNumber, OnlyIntegralNumbersInsideTheRangeConvert)
{
    for (const auto& c : kNumbers) {
        // 99 matches no row, so a conversion that returns true without writing out fails the
        // check.
        long long out = 99;
        const bool ok = ParlixNumber::integer(std::strtod(c.text, nullptr), INT_MIN, INT_MAX, out);
        EXPECT_EQ(ok ? out : -1, c.asInt) << c.text;
    }
    long long out = 0;
    // -2^63 is exact as a double and is the lower limit itself, so it must convert.
    EXPECT_TRUE(ParlixNumber::integer(-9223372036854775808.0, LLONG_MIN, LLONG_MAX, out));
    EXPECT_EQ(out, LLONG_MIN);
    // LLONG_MAX rounds up to 2^63 as a double, so a plain comparison with it would let this value
    // through and the cast would overflow.
    EXPECT_FALSE(ParlixNumber::integer(9223372036854775808.0, LLONG_MIN, LLONG_MAX, out)); // 2^63
    EXPECT_FALSE(ParlixNumber::integer(std::nan(""), LLONG_MIN, LLONG_MAX, out));
    // Integral, but below the caller's minimum of 0.
    EXPECT_FALSE(ParlixNumber::integer(-1, 0, LLONG_MAX, out));
}

TEST(ParlixNumber, ClientReadsCodesAndSequencesOfTheEndpointsFramesChecked)
{
    SignallingEndpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    g_errorCodes.clear();
    g_results.clear();
    parlix_sdk::SDKConfig config;
    config.enterConfig = R"({"url":")" + endpoint.roomAddress("r", "u", "n") + R"("})";
    config.errCallback = &onError;
    parlix_sdk::SDKInterface* client = parlix_sdk::createSDK();
    client->configure(&config);
    client->start();
    ASSERT_TRUE(endpoint.waitForEnters(1, 5000));

    // Results for sequence numbers no send has: none of them may be taken for the first send (seq 1).
    for (const char* seq : { "-1e300", "1e300", "1.5", "1e999" })
        endpoint.sendFrame(std::string(R"({"kind":"sendResult","code":0,"result":"{}","seq":)") + seq + "}");
    for (const auto& c : kNumbers)
        endpoint.sendFrame(std::string(R"({"kind":"error","text":"t","code":)") + c.text + "}");
    // Frames keep their order on the connection, so once all the error codes are in, the four
    // result frames sent before them have been read too.
    ASSERT_TRUE(waitUntil([] {
        std::lock_guard<std::mutex> lock(g_lock);
        return g_errorCodes.size() == std::size(kNumbers);
    }));
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        EXPECT_EQ(g_errorCodes[i], kNumbers[i].asInt) << kNumbers[i].text;

    // The first send gets seq 1, and its callback must run once with the endpoint's own answer,
    // giving "1:0". The earlier 1.5 would have become 1 if it were truncated.
    EXPECT_EQ(client->send("{}", &onResult), "1");
    ASSERT_TRUE(waitUntil([] {
        std::lock_guard<std::mutex> lock(g_lock);
        return !g_results.empty();
    }));
    EXPECT_EQ(g_results, std::vector<std::string> { "1:0" });
    parlix_sdk::destroySDK(client);
    endpoint.stop();
}

TEST(ParlixNumber, EndpointAnswersASendWithAnInvalidSequenceAsSequenceZero)
{
    SignallingEndpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({ asio::ip::make_address("127.0.0.1"), endpoint.port() });
    // -1 is integral, yet it is answered as 0 like the values no integer can hold.
    for (const char* seq : { "-1e300", "1e300", "2.5", "-1" }) {
        const std::string out
            = ParlixFrameCodec::encode(std::string(R"({"kind":"send","message":"{}","seq":)") + seq + "}");
        asio::write(socket, asio::buffer(out));
        ParlixFrameCodec codec;
        std::string payload;
        // A frame may arrive in several pieces, so bytes are fed until the codec stops saying
        // Incomplete. read_some throws if the endpoint closes, which ends the test instead of
        // looping.
        while (codec.next(payload) == ParlixFrameCodec::Status::Incomplete) {
            char buffer[4096];
            const std::size_t n = socket.read_some(asio::buffer(buffer));
            codec.feed(buffer, n);
        }
        EXPECT_NE(payload.find(R"("kind":"sendResult","seq":0,)"), std::string::npos) << seq << ": " << payload;
    }
    socket.close();
    endpoint.stop();
}
