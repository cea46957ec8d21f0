/*
 * Pins down the small JSON helpers: unwrapping JSON text held in a "data" member, writing compact
 * text, and turning single values into numbers or id texts. The conversions report no error; an
 * integer or id of the wrong type or size becomes 0, so the caller cannot tell it from a real 0.
 */
#include "JsonRead.h"
#include "ParseJson.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

TEST(PaserFormOrvaleJson, UnwrapsTheTextInData)
{
    QJsonObject object;
    EXPECT_TRUE(ParseJson::paserFormOrvaleJson(R"({"type":"t","data":"{\"a\":1}"})", object));
    EXPECT_EQ(object.value("a").toInt(), 1);

    // "data" as an object rather than a text holding JSON: empty output, false.
    object.insert("stale", 1);
    EXPECT_FALSE(ParseJson::paserFormOrvaleJson(R"({"data":{"a":1}})", object));
    EXPECT_TRUE(object.isEmpty());

    // A root that is no object leaves the output alone.
    object.insert("kept", 1);
    EXPECT_FALSE(ParseJson::paserFormOrvaleJson(R"([{"data":"{\"a\":1}"}])", object));
    EXPECT_EQ(object.value("kept").toInt(), 1);

    // The type of the output picks the overload. This one wants an inner array, so an inner object
    // fails just like a text that does not parse.
    QJsonArray array;
    EXPECT_TRUE(ParseJson::paserFormOrvaleJson(R"({"data":"[1,2]"})", array));
    EXPECT_EQ(array.size(), 2);
    EXPECT_FALSE(ParseJson::paserFormOrvaleJson(R"({"data":"{\"a\":1}"})", array));
    EXPECT_FALSE(ParseJson::paserFormOrvaleJson(R"({"data":"not json"})", array));
}

TEST(GetStrJson, CompactWithKeysAscending)
{
    QJsonObject o;
    o.insert("b", 1);
    o.insert("a", "x y");
    o.insert("Z", true);
    // Keys are sorted by character code, not by insertion, so the capital Z comes ahead of the
    // small letters.
    EXPECT_EQ(ParseJson::getStrJson(o), R"({"Z":true,"a":"x y","b":1})");
    EXPECT_EQ(ParseJson::getStrJson(QJsonArray({ 1, "two" })), R"([1,"two"])");
    QJsonObject text;
    text.insert("t", QString::fromUtf8("小明\"\n"));
    // Characters outside ASCII are written as they are; only the quote and the line break are
    // escaped.
    EXPECT_EQ(ParseJson::getStrJson(text), QString::fromUtf8("{\"t\":\"小明\\\"\\n\"}"));
}

// One id conversion: an object text with the member "v", whether negative numbers are allowed, and
// the text that must come out.
struct IdCase
{
    const char* json;
    bool isSigned;
    const char* expected;
};

TEST(JsonRead, ConversionsFallBackToTheirDefaults)
{
    // Ids may arrive as texts or numbers. A value that is not a whole number gives "0" and never
    // its readable part, so "12a" does not become 12. The largest unsigned 64-bit number passes as
    // a text, and one more gives "0".
    const IdCase cases[] = {
        { R"({"v":"123"})", false, "123" },
        { R"({"v":456})", true, "456" },
        { R"({"v":-7})", true, "-7" },
        { R"({"v":-7})", false, "0" },
        { R"({"v":"-7"})", false, "0" },
        { R"({"v":"12a"})", false, "0" },
        { R"({"v":""})", false, "0" },
        { R"({"v":1.5})", false, "0" },
        { R"({"v":1e300})", true, "0" },
        { R"({"v":"18446744073709551615"})", false, "18446744073709551615" },
        { R"({"v":"18446744073709551616"})", false, "0" },
        { R"({"v":true})", false, "0" },
        { R"({})", false, "0" },
    };
    for (const IdCase& c : cases) {
        const QJsonObject o = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(JsonRead::idText(o.value("v"), c.isSigned), QString(c.expected)) << c.json;
    }

    const QJsonObject o = QJsonDocument::fromJson(
        R"({"i":3,"f":2.5,"big":1e300,"neg":-4,"s":"3","t":"42","x":"4x","u":"1700000000000"})")
                              .object();
    EXPECT_EQ(JsonRead::integer(o.value("i")), 3);
    // Fractions are not rounded or cut: 2.5 reads as 0, not 2.
    EXPECT_EQ(JsonRead::integer(o.value("f")), 0);
    EXPECT_EQ(JsonRead::integer(o.value("big")), 0);
    EXPECT_EQ(JsonRead::integer(o.value("neg")), -4);
    EXPECT_EQ(JsonRead::integer(o.value("s")), 0);
    // The counterpart for numbers sent as texts: "42" gives 42, while the JSON number 3 gives 0.
    EXPECT_EQ(JsonRead::textToInt(o.value("t")), 42);
    EXPECT_EQ(JsonRead::textToInt(o.value("x")), 0);
    EXPECT_EQ(JsonRead::textToInt(o.value("i")), 0);
    EXPECT_EQ(JsonRead::unsigned64(o.value("u")), 1700000000000ull);
    // A negative number must not wrap round to a huge unsigned one.
    EXPECT_EQ(JsonRead::unsigned64(o.value("neg")), 0u);
    // 1e300 is finite as a double but beyond the range of a float, so here the result is infinity
    // instead of 0.
    EXPECT_TRUE(std::isinf(JsonRead::toFloat(o.value("big"))));

    // Signed 64-bit numbers (time stamps, durations) of peers: whatever does not fit reads as 0.
    const struct
    {
        const char* json;
        qint64 expected;
    } wide[] = {
        { R"({"v":1700000000123})", 1700000000123 },
        { R"({"v":-9223372036854775808})", std::numeric_limits<qint64>::min() },
        { R"({"v":9223372036854775808})", 0 },
        { R"({"v":1e300})", 0 },
        { R"({"v":-1e300})", 0 },
        { R"({"v":2.5})", 0 },
        { R"({"v":"17"})", 0 },
    };
    // The smallest 64-bit value must pass, while 9223372036854775808, one above the largest, gives
    // 0.
    for (const auto& c : wide)
        EXPECT_EQ(JsonRead::signed64(QJsonDocument::fromJson(c.json).object().value("v")), c.expected) << c.json;
}
