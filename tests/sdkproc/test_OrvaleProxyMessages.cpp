// What the parent makes of messages and records that the real child never sends, driven by a scripted child.
#include "AnalyticsOutbox.h"
#include "OrvaleProxy.h"
#include "SdkProcTestUtil.h"
#include "SubProcessFraming.h"
#include "TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace sdkproc_test;

namespace {

const QString kFakeChild = QStringLiteral(LUMO_BUILD_DIR "/tests/bin/sdkproc_fake_child");

// One record type for all four callbacks, so that a single list keeps their order across kinds.
// Values a callback does not have are stored as 0.
struct Call
{
    QString kind;
    int coreId;
    int error;
    // The JSON text for core and signal, "type|handle" for audio, and "type|second|WxH" for video.
    QString text;
    unsigned size;
    unsigned volume;
    // For video this is also true when the last byte is not 0x5A, so false means that the buffer
    // was there and could be read up to its stated size.
    bool dataNull;
};
std::vector<Call>* s_calls = nullptr;

void onCore(int c, int e, const char* j)
{
    s_calls->push_back({ "core", c, e, j, 0, 0, true });
}
void onSignal(int c, int e, const char* j)
{
    s_calls->push_back({ "signal", c, e, j, 0, 0, true });
}
void onAudio(int c, const char* type, const char* handle, char* data, unsigned size, unsigned volume)
{
    s_calls->push_back({ "audio", c, 0, QString(type) + "|" + handle, size, volume, data == nullptr });
}
void onVideo(int c, const char* type, const char* second, char* data, unsigned size, int w, int h, int last)
{
    // The frame number goes into the error field. The null test comes first, so data[size - 1],
    // byte 115199 of a full frame, is read only when there is a buffer.
    s_calls->push_back({ "video", c, last, QString("%1|%2|%3x%4").arg(type, second).arg(w).arg(h), size, 0,
        data == nullptr || static_cast<unsigned char>(data[size - 1]) != 0x5A });
}

QByteArray framed(const QByteArray& text)
{
    // Uses the same begin and end markers as the proxy's protocol, so framed texts can simply be
    // joined into one script.
    return SubProcessFraming(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd).frame(text);
}

QByteArray json(const QJsonObject& obj)
{
    // Gives indented text with the keys in sorted order. The replacements in the last test depend
    // on that form.
    return QJsonDocument(obj).toJson();
}

class OrvaleProxyMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_calls = &calls;
        proxy = OrvaleProxy::getInstance();
        proxy->setProgramPath(kFakeChild);
        proxy->setWaitTimeout(5000);
        proxy->registerCoreCommonCallBack(0, onCore);
        proxy->registerSignalCommonCallBack(0, onSignal);
        proxy->registerAudioDataCallBack(0, onAudio);
        proxy->registerVideoDataCallBack(0, onVideo);
    }
    void TearDown() override
    {
        // Ends the child before the callbacks and s_calls go, since the callbacks use the pointer
        // unchecked. The environment variables are removed too, because a child of a later test
        // would inherit them.
        proxy->destroySdkProcess();
        proxy->registerCoreCommonCallBack(0, nullptr);
        proxy->registerSignalCommonCallBack(0, nullptr);
        proxy->registerAudioDataCallBack(0, nullptr);
        proxy->registerVideoDataCallBack(0, nullptr);
        proxy->setProgramPath(QString());
        qunsetenv("FAKE_CHILD_SCRIPT");
        qunsetenv("FAKE_CHILD_RECORD");
        s_calls = nullptr;
    }
    // Starts a child that plays the script. File and variables must be ready before
    // setCloudConfig, because a process gets its environment at its start. An empty record leaves
    // FAKE_CHILD_RECORD as it was, so a caller that set it has to clear it.
    void run(const QByteArray& script, const QByteArray& record = QByteArray())
    {
        const QString path = home.path() + "/script";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        qputenv("FAKE_CHILD_SCRIPT", QFile::encodeName(path));
        if (!record.isEmpty())
            qputenv("FAKE_CHILD_RECORD", record);
        proxy->setCloudConfig("k", "v"); // a deferred command starts the child
    }

    TempHome home;
    std::vector<Call> calls;
    OrvaleProxy* proxy = nullptr;
};

} // namespace

TEST_F(OrvaleProxyMessagesTest, OnlyKnownInvokesOfJsonObjectsReachCallbacks)
{
    // The first three frames are no JSON, no object and an unknown invoke, and the video one has
    // an unknown type; none may cause a call. Messages are handled in order, so the closing "last"
    // shows that all before it were dealt with.
    run(framed("not json") + framed("[1, 2]") + framed(json({ { "invoke", "child_unknown" }, { "coreid", 1 } }))
        + framed(json({ { "invoke", "child_appCoreCommonCB" }, { "coreid", 7 }, { "error", 3 },
            { "jsondata", "{\"type\":\"X\"}" } }))
        + framed(json({ { "invoke", "child_appSignalCommonCB" } }))
        + framed(json({ { "invoke", "child_audioDataCB" }, { "coreid", 8 }, { "type", "CAPTURE_AUDIO_REMOTE_DATA" },
            { "handle", "h1" }, { "dataSize", 960 }, { "volume", 42 } }))
        + framed(json({ { "invoke", "child_videoDataCB" }, { "coreid", 9 }, { "type", "CAPTURE_VIDEO_OTHER" } }))
        + framed(json({ { "invoke", "child_appCoreCommonCB" }, { "jsondata", "last" } })));
    ASSERT_TRUE(waitFor([&] { return !calls.empty() && calls.back().text == "last"; }));
    // Core, signal, audio and the closing core message; a fifth call would mean that a bad frame
    // got through.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "core");
    EXPECT_EQ(calls[0].coreId, 7);
    EXPECT_EQ(calls[0].error, 3);
    EXPECT_EQ(calls[0].text, "{\"type\":\"X\"}");
    // Missing members read as 0 and as empty text.
    EXPECT_EQ(calls[1].kind, "signal");
    EXPECT_EQ(calls[1].coreId, 0);
    EXPECT_EQ(calls[1].text, "");
    EXPECT_EQ(calls[2].kind, "audio");
    EXPECT_EQ(calls[2].text, "CAPTURE_AUDIO_REMOTE_DATA|h1");
    EXPECT_EQ(calls[2].size, 960u);
    EXPECT_EQ(calls[2].volume, 42u);
    // The audio message carries a size and a volume but no samples, so the callback receives a
    // null pointer beside a size of 960.
    EXPECT_TRUE(calls[2].dataNull);
}

TEST_F(OrvaleProxyMessagesTest, RecordsAreCheckedBeforeTheVideoCallback)
{
    struct Case
    {
        const char* record;
        bool delivered;
    };
    // 115199 is one byte short of 320 * 240 * 3 / 2 = 115200 and is refused. The largest unsigned
    // value passes the lower limit, but must not reach the callback as a size.
    const Case cases[] = {
        { "remote,320,240,115200", true },
        { "remote,320,240,4294967295", true }, // handed on as 115200 bytes
        { "remote,320,240,115199", false },
        { "remote,640,480,460800", false },
        { "setting,320,240,115200", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        calls.clear();
        const QByteArray type
            = QByteArray(c.record).startsWith("setting") ? "CAPTURE_VIDEO_SETTING_DATA" : "CAPTURE_VIDEO_REMOTE_DATA";
        // The "done" message follows the frame in the same script, so a refused frame can be told
        // from one that has not arrived yet.
        run(framed(json({ { "invoke", "child_videoDataCB" }, { "coreid", 5 }, { "type", QString(type) } }))
                + framed(json({ { "invoke", "child_appCoreCommonCB" }, { "jsondata", "done" } })),
            c.record);
        ASSERT_TRUE(waitFor([&] { return !calls.empty() && calls.back().text == "done"; }));
        ASSERT_EQ(calls.size(), c.delivered ? 2u : 1u);
        if (c.delivered) {
            EXPECT_EQ(calls[0].kind, "video");
            EXPECT_EQ(calls[0].coreId, 5);
            EXPECT_EQ(calls[0].size, 115200u);
            EXPECT_EQ(calls[0].error, 7); // the record's last field
            // The type handed on is the one stored in the record.
            EXPECT_EQ(calls[0].text, "CAPTURE_VIDEO_REMOTE_DATA|fake|320x240");
            EXPECT_FALSE(calls[0].dataNull);
        }
        // Each case needs a child of its own, because the record is passed through the environment
        // when the child starts.
        proxy->destroySdkProcess();
        qunsetenv("FAKE_CHILD_RECORD");
    }
}

TEST_F(OrvaleProxyMessagesTest, FrameWithoutEndDropsTheChildConnection)
{
    // A begin marker followed by 5 MiB without an end marker: the parent must stop collecting,
    // note the event and close the connection, or its buffer would grow without limit.
    run("\n--orvale_msg_begin--\n" + QByteArray(5 * 1024 * 1024, 'a') + "\n" + QByteArray(10, 'b'));
    ASSERT_TRUE(waitFor([&] {
        for (const OutboxEvent& e : readAnalyticsOutbox()) {
            if (e.event == "app_OrvaleProxy_frameTooLarge")
                return true;
        }
        return false;
    }));
    // The scripted child sees the connection go and ends.
    EXPECT_TRUE(waitFor([&] { return proxy->childProcessId() == 0; }));
    EXPECT_TRUE(calls.empty());
}

// A frame notification reaches the video callback in the form the child writes it and in any other form of the same
// JSON object; texts that are not that object do not.
TEST_F(OrvaleProxyMessagesTest, FrameNotificationsInEveryFormOfTheirObject)
{
    // In sorted key order coreid is followed by a comma, so "5," occurs just once in this text and
    // withCore can swap the number there. The copy leaves written unchanged.
    const QByteArray written
        = json({ { "invoke", "child_videoDataCB" }, { "coreid", 5 }, { "type", "CAPTURE_VIDEO_REMOTE_DATA" } });
    auto withCore = [&](const QByteArray& core) { return QByteArray(written).replace("5,", core + ","); };
    constexpr int kNone = 1 << 30;
    const struct
    {
        const char* name;
        QByteArray text;
        int coreId; // kNone: no video call
    } cases[] = {
        { "as written", written, 5 },
        { "with trailing lines", written + "\n \r\n\t", 5 },
        { "negative core", withCore("-12"), -12 },
        { "compact, other order", R"({"type":"CAPTURE_VIDEO_REMOTE_DATA","coreid":5,"invoke":"child_videoDataCB"})",
            5 },
        { "core as a fraction-free decimal", withCore("5.0"), 5 },
        { "core past the int range", withCore("2147483648"), 0 },
        { "core with a leading zero", withCore("05"), kNone },
        { "escaped type", QByteArray(written).replace("REMOTE_DATA", "REMOTE\\u005fDATA"), 5 },
        { "other type", QByteArray(written).replace("REMOTE_DATA", "REMOTE_DATAX"), kNone },
        { "trailing text", written + "x", kNone },
        { "cut short", written.left(written.size() - 3), kNone },
    };
    QByteArray script;
    for (const auto& c : cases) {
        script += framed(c.text);
        // The core message after each notification names its case. It marks where the case ends in
        // the call list, even when no video call belongs to it.
        script += framed(json({ { "invoke", "child_appCoreCommonCB" }, { "jsondata", c.name } }));
    }
    run(script, "remote,320,240,115200");
    ASSERT_TRUE(waitFor([&] { return !calls.empty() && calls.back().text == cases[std::size(cases) - 1].name; }));
    // Walks the calls in step with the cases: a delivered case takes two entries, video and name,
    // and a kNone case takes one. An unexpected video call would stand where the name is expected
    // and fail that case.
    size_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(at, calls.size());
        if (c.coreId != kNone) {
            EXPECT_EQ(calls[at].kind, "video");
            EXPECT_EQ(calls[at].coreId, c.coreId);
            ++at;
        }
        ASSERT_LT(at, calls.size());
        EXPECT_EQ(calls[at].text, c.name);
        ++at;
    }
}
