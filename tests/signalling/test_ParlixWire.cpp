/*
 * Checks the wire-level helpers without opening a connection: splitting a byte stream into frames,
 * parsing addresses, and removing queries from analytics text. The codec keeps state between
 * feed() and next(), so its test depends on call order. The other two tests are tables of input
 * and expected output.
 */
#include "AnalyticsText.h"

#include <parlix/ParlixAddress.h>
#include <parlix/ParlixFrameCodec.h>

#include <gtest/gtest.h>

TEST(ParlixWire, FramesSurviveAnySplitAndBadLengthsStop)
{
    const std::string stream = ParlixFrameCodec::encode(R"({"kind":"recv"})") + ParlixFrameCodec::encode("{}");
    ParlixFrameCodec codec;
    std::vector<std::string> frames;
    std::string payload;
    // One byte per feed() is the finest split a stream can have, so length heads and payloads are
    // both cut at every position. next() is drained after each byte, as it hands out one frame per
    // call.
    for (char c : stream) {
        codec.feed(&c, 1);
        while (codec.next(payload) == ParlixFrameCodec::Status::Frame)
            frames.push_back(payload);
    }
    EXPECT_EQ(frames, (std::vector<std::string> { R"({"kind":"recv"})", "{}" }));
    EXPECT_EQ(codec.next(payload), ParlixFrameCodec::Status::Incomplete);

    // The explicit size of 4 is needed because these heads contain zero bytes, which would end a
    // plain C string early.
    const std::string badHeads[] = {
        std::string("\0\0\0\0", 4), // empty frame
        std::string("\x00\x80\x00\x01", 4) + "x", // above the limit
    };
    for (const std::string& head : badHeads) {
        ParlixFrameCodec bad;
        bad.feed(head.data(), head.size());
        EXPECT_EQ(bad.next(payload), ParlixFrameCodec::Status::Invalid);
        // A well-formed frame after the bad head must not revive the codec.
        const std::string good = ParlixFrameCodec::encode("{}");
        bad.feed(good.data(), good.size());
        EXPECT_EQ(bad.next(payload), ParlixFrameCodec::Status::Invalid); // sticky: the connection must end
    }
}

TEST(ParlixWire, Addresses)
{
    struct Case
    {
        const char* url;
        bool ok;
        const char* host;
        unsigned short port;
        const char* uid;
    };
    // A missing port falls back to the default, brackets and user part are dropped from the host,
    // and a fragment is not part of the query value. Refused addresses, such as one without a
    // scheme or with port 70000, above the 65535 limit, must leave host empty and port 0.
    const Case cases[] = {
        { "parlix://127.0.0.1:4000/room/7?uid=u%201&nickname=Mia", true, "127.0.0.1", 4000, "u 1" },
        { "wss://school.example/room?uid=9#frag", true, "school.example", ParlixAddress::kDefaultPort, "9" },
        { "tcp://[::1]:5/", true, "::1", 5, "" },
        { "tcp://user@host:6", true, "host", 6, "" },
        { "127.0.0.1:4000", false, "", 0, "" },
        { "parlix://:4000/", false, "", 0, "" },
        { "parlix://h:0/", false, "", 0, "" },
        { "parlix://h:70000/", false, "", 0, "" },
        { "parlix://h:12a/", false, "", 0, "" },
    };
    for (const Case& c : cases) {
        ParlixAddress address;
        EXPECT_EQ(address.parse(c.url), c.ok) << c.url;
        EXPECT_EQ(address.host(), c.host) << c.url;
        EXPECT_EQ(address.port(), c.port) << c.url;
        EXPECT_EQ(address.queryValue("uid"), c.uid) << c.url;
    }
    // The round trip covers a space, query separators, a slash and a multi-byte UTF-8 character.
    EXPECT_EQ(ParlixAddress::percentDecode(ParlixAddress::percentEncode("a b&c=d/你")), "a b&c=d/你");
}

TEST(AnalyticsTextTest, QueriesWithSecretsAreLeftOut)
{
    // One listed key removes its whole query, harmless parameters included, while the JSON after
    // the closing quote stays. A query ends at a quote, an escaped quote or a space, so in the
    // last row the first query goes and b?x=2 remains.
    const std::pair<const char*, const char*> cases[] = {
        { R"({"url":"parlix://h:1/r?uid=1&token=abc"})", R"({"url":"parlix://h:1/r"})" },
        { R"({"url":"https://d/api/v4/room/authinfo?Authorization=x&room=2","classid":"5"})",
            R"({"url":"https://d/api/v4/room/authinfo","classid":"5"})" },
        { R"({"url":"parlix://h:1/r?uid=1&nickname=Mia"})", R"({"url":"parlix://h:1/r?uid=1&nickname=Mia"})" },
        { R"({"client":"{\"u\":\"a?accessToken=1\"}"})", R"({"client":"{\"u\":\"a\"}"})" },
        { "why? because", "why? because" },
        { "a?auth_key=1 b?x=2", "a b?x=2" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AnalyticsText::withoutSecretQueries(in), QString(out)) << in;
}
