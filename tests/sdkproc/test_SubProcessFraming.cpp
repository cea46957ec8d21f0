// The frame reader over the byte stream of a child connection.
#include "SubProcessFraming.h"

#include <QList>

#include <functional>
#include <gtest/gtest.h>

namespace {

const QByteArray kBegin = "--orvale_msg_begin--";
const QByteArray kEnd = "--orvale_msg_end--";

QList<QByteArray> feedAll(SubProcessFraming& reader, const QList<QByteArray>& chunks, bool* ok = nullptr)
{
    QList<QByteArray> out;
    bool allOk = true;
    for (const QByteArray& c : chunks)
        allOk = reader.feed(c, [&out](const QByteArray& text) { out << text; }) && allOk;
    if (ok)
        *ok = allOk;
    return out;
}

QList<QByteArray> bytewise(const QByteArray& data)
{
    QList<QByteArray> out;
    for (char c : data)
        out << QByteArray(1, c);
    return out;
}

struct Case
{
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> expected;
};

} // namespace

TEST(SubProcessFraming, ReaderTable)
{
    SubProcessFraming writer(kBegin, kEnd);
    const QByteArray a = "{\n    \"invoke\": \"initCore\"\n}\n";
    const QByteArray b = "{\"invoke\":\"startRoom\"}";
    const QByteArray longText = "{\"jsondata\":\"" + QByteArray(5000, 'x') + "\"}";
    const QByteArray two = writer.frame(a) + writer.frame(b);
    const QList<Case> cases {
        { "two frames in one read", { two }, { a + "\n", b + "\n" } },
        { "split byte by byte", bytewise(two), { a + "\n", b + "\n" } },
        { "5000-byte line", { writer.frame(longText) }, { longText + "\n" } },
        { "stray text between frames", { "noise\n{\n" + writer.frame(a) + "junk\n}\n" + writer.frame(b) },
            { a + "\n", b + "\n" } },
        { "end without begin", { kEnd + "\n" + writer.frame(b) }, { QByteArray(), b + "\n" } },
        { "begin inside a frame", { "\n" + kBegin + "\n{\"lost\":1,\n" + writer.frame(b) }, { b + "\n" } },
        { "CRLF marker lines are not markers", { "\r\n" + kBegin + "\r\n" + b + "\r\n" + kEnd + "\r\n" }, {} },
        { "partial end marker waits for its line feed", { writer.frame(b).chopped(1) }, {} },
    };
    for (const Case& c : cases) {
        SubProcessFraming reader(kBegin, kEnd);
        EXPECT_EQ(feedAll(reader, c.chunks), c.expected) << c.name;
    }
}

TEST(SubProcessFraming, FrameLayout)
{
    SubProcessFraming writer(kBegin, kEnd);
    EXPECT_EQ(writer.frame("{}\n"), QByteArray("\n--orvale_msg_begin--\n{}\n\n--orvale_msg_end--\n"));
}

TEST(SubProcessFraming, FrameWithoutEndIsCappedAndStateResets)
{
    SubProcessFraming reader(kBegin, kEnd, 10000);
    bool ok = true;
    QList<QByteArray> chunks { "\n" + kBegin + "\n" };
    for (int i = 0; i < 20; ++i)
        chunks << QByteArray(999, 'y') + "\n";
    EXPECT_TRUE(feedAll(reader, chunks, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(reader.insideFrame());

    // A line that never ends is capped the same way.
    SubProcessFraming lineReader(kBegin, kEnd, 10000);
    EXPECT_TRUE(lineReader.feed(QByteArray(6000, 'z'), [](const QByteArray&) {}));
    EXPECT_FALSE(lineReader.feed(QByteArray(6000, 'z'), [](const QByteArray&) {}));

    // After the reset the next frame reads normally.
    SubProcessFraming writer(kBegin, kEnd);
    EXPECT_EQ(feedAll(reader, { writer.frame("{}") }), QList<QByteArray> { "{}\n" });
}

// A handler may feed the reader again (a nested event loop reading the connection): the text it was handed stays
// as it was, and the frames around the nested one are handed on whole.
TEST(SubProcessFraming, AHandlerThatReadsAgainKeepsItsText)
{
    SubProcessFraming writer(kBegin, kEnd);
    const QByteArray a = "{\"invoke\":\"a\"}";
    const QByteArray b = "{\"invoke\":\"b\"}";
    const QByteArray c = "{\"invoke\":\"c\"}";
    SubProcessFraming reader(kBegin, kEnd);
    QList<QByteArray> texts;
    std::function<void(const QByteArray&)> handler = [&](const QByteArray& text) {
        texts << text;
        if (texts.size() == 1) {
            EXPECT_TRUE(reader.feed(writer.frame(c), handler));
            EXPECT_EQ(text, a + "\n");
        }
    };
    // a's end line is completed by the second delivery, which also holds b.
    EXPECT_TRUE(reader.feed(writer.frame(a).chopped(3), handler));
    EXPECT_TRUE(reader.feed(writer.frame(a).right(3) + writer.frame(b), handler));
    EXPECT_EQ(texts, (QList<QByteArray> { a + "\n", c + "\n", b + "\n" }));
}
