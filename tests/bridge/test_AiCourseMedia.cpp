/*
 * Drives the AI-course bridge in a real helper process against a scripted SDK and checks what
 * reaches the page, the analytics collector and the SDK. Each test calls open() first: it writes
 * the scenario, points the helper at it through environment variables, starts the helper and loads
 * the page. From then on js() gives the page its orders, and results come back on three paths: the
 * page's state as JSON in the window title, reports read by senders(), and the SDK's own journal
 * read by commands(). These arrive asynchronously, so a test waits for a condition before it
 * compares exact values.
 */
#include "AiCourseLesson.h"
#include "BridgeFixture.h"
#include "SilentWav.h"
#include "SoundBlocks.h"

#include "orvale/OrvaleTestPicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// The AI-course page's media side: frames are summed up into S (the first two of the teacher's in full, with an
// FNV-1a hash of their bytes), events go into S, and S into the title.
const char kMediaPage[] = R"(<title>{}</title><script>
var S = { events: [], frames: [], preview: null, audio: null, video: 0, early: 0 };
function t() { document.title = JSON.stringify(S); }
function hash(buffer) {
  var a = new Uint8Array(buffer), h = 0x811c9dc5;
  for (var i = 0; i < a.length; i++) { h ^= a[i]; h = Math.imul(h, 16777619); }
  return h >>> 0;
}
function onVideo(f) {
  S.video++;
  if (f.streamId.indexOf('_preview') > 0) {
    if (!S.preview) { S.preview = { uid: f.uid, len: f.buffer.byteLength, w: f.width }; t(); }
    return;
  }
  if (S.frames.length < 2) {
    S.frames.push({ uid: f.uid, stream: f.streamId, w: f.width, h: f.height, r: f.rotation,
      len: f.buffer.byteLength, hash: hash(f.buffer) });
    t();
  }
}
function onAudio(a) {
  if (S.audio) return;
  S.audio = { uid: a.uid, rate: a.sampleRate, ch: a.channelCount, bps: a.bytesPerSample, volum: a.volum,
    len: a.buffer.byteLength };
  t();
}
function early() { S.early++; t(); }
function call(method, params) { NaBridge.Quenta.CallNative(method, JSON.stringify(params), null); }
function register() { NaBridge.Quenta.RegisterCallBack(function (e) { S.events.push(e); t(); }); }
function frames() {
  NaBridge.Quenta.RegisterVideoDataCallBack(onVideo);
  NaBridge.Quenta.RegisterAudioDataCallBack(onAudio);
}
function enter() {
  var info = '{"roomId":"r1","token":"t","userId":5}';
  NaBridge.Quenta.CallNative('aiCourse/zov', JSON.stringify({ action: 1, info: info }), function (v) {
    S.entered = v; t();
  });
}
t();
</script>)";

// Must stay step for step the same as hash() in the page, since the two results are compared for
// equality. An empty buffer gives the start value 0x811c9dc5 on both sides.
uint32_t fnv(const std::vector<unsigned char>& bytes)
{
    uint32_t h = 0x811c9dc5u;
    for (unsigned char b : bytes) {
        h ^= b;
        // Unsigned 32-bit multiplication wraps, which matches the low 32 bits that Math.imul
        // keeps; the page's ">>> 0" then makes its signed result unsigned as well.
        h *= 16777619u;
    }
    return h;
}

} // namespace

// Frames, effects and the background track of the AI course in the real helper, on our real-time SDK.
class AiCourseMedia : public BridgeFixture
{
protected:
    // The variables belong to the whole test process, so without the two unset calls a later test
    // that does not call open() would still see this test's scenario and journal paths.
    void TearDown() override
    {
        BridgeFixture::TearDown();
        qunsetenv("LUMO_NIMBRA_JOURNAL");
        qunsetenv("LUMO_NIMBRA_SCENARIO");
    }
    // Both variables have to be set before startHelper(), because a process gets its environment
    // when it starts. The function returns void because the ASSERT macros need that. Waiting for
    // the first title means that titles_ is not empty afterwards, so tests may use titles_.last()
    // freely.
    void open(QJsonObject scenario, const std::string& path = "/aicourse", const std::string& html = kMediaPage)
    {
        // These three are overwritten even if the test has set them, so a scenario cannot choose
        // its own values here; lessonMs below is only a default.
        for (const char* key : { "stepMs", "enterMs", "teacherMs" })
            scenario[key] = 1;
        // The teacher stays for the whole test unless told otherwise.
        if (!scenario.contains("lessonMs"))
            scenario["lessonMs"] = 600000;
        journal_ = dir_.filePath("nimbra-journal");
        qputenv("LUMO_NIMBRA_JOURNAL", journal_.toLocal8Bit());
        QFile file(dir_.filePath("nimbra-scenario.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(scenario).toJson());
        // Closing flushes the JSON to disk before the helper is started and told where to find it.
        file.close();
        qputenv("LUMO_NIMBRA_SCENARIO", file.fileName().toLocal8Bit());
        ASSERT_TRUE(startHelper());
        page_ = trustedPage(path, html);
        channel_->createBrowser(1, page_);
        ASSERT_TRUE(waitFor([&] { return !titles_.isEmpty(); }));
    }
    void js(const QString& code) { ASSERT_TRUE(channel_->executeJavaScript(1, code, page_)); }
    // A title that is no JSON gives an empty object too. Missing keys then read as 0, "" or an
    // empty array, so a condition on them simply stays false until the page has written its state.
    QJsonObject state() const
    {
        return titles_.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(titles_.last().toUtf8()).object();
    }
    // Looks only at the newest title at each poll, so a value that the page shows briefly can be
    // missed. That is why the pages collect their events and frames in S instead of showing just
    // the latest one.
    bool waitState(const std::function<bool(const QJsonObject&)>& done)
    {
        return waitFor([&] { return done(state()); }, 20000);
    }
    // The messages of the background track's events, compact.
    QStringList mixing() const
    {
        QStringList out;
        for (const QJsonValue& e : state()["events"].toArray()) {
            // The method name alone is not enough, since an event with another action is passed
            // over as well. QJsonObject sorts its keys, so the compact text has a fixed order,
            // such as "duration" before "time", and can be compared as a string.
            if (e["method"].toString() == "aiCourse/remixPlayBackground" && e["action"].toInt() == 0)
                out << QJsonDocument(e["message"].toObject()).toJson(QJsonDocument::Compact);
        }
        return out;
    }
    // Reads all requests collected so far on each call and returns the "sender" texts of the
    // records with that event id. The list grows while the helper runs, so an exact count is
    // meaningful only after a wait.
    QStringList senders(const std::string& id) const
    {
        QStringList out;
        ReceivedRecords records(collector_.requests());
        for (cJSON* record : records.all()) {
            if (ReceivedRecords::property(record, "event_id") == id)
                out << QString::fromStdString(ReceivedRecords::property(record, "sender"));
        }
        return out;
    }
    // Waits for at least n texts that contain the given part. Where exactly n are expected, the
    // test compares the count again afterwards, since this wait would also accept more.
    bool waitSender(const QString& text, int n = 1)
    {
        return waitFor([&] { return senders("nimbra_kestra").filter(text).size() >= n; }, 20000);
    }
    // Playing and stopping an effect both go through this entry and differ in their "status", so
    // the list holds starts and stops in the order of the calls.
    QStringList speaker() const { return commands("speakerCtrl"); }
    // The journal's commands of that entry, as the texts the SDK got.
    QStringList commands(const char* entry) const
    {
        // Opened anew on each call, because the SDK goes on writing while the test polls. A
        // journal that does not exist yet counts as no commands.
        QFile file(journal_);
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // An empty or half-written last line does not parse and becomes an empty object, which
            // matches no entry name and is passed over until a later poll.
            const QJsonObject call = QJsonDocument::fromJson(line).object();
            if (call["call"].toString() == entry)
                out << call["args"].toArray().at(0).toString();
        }
        return out;
    }
    // Builds one scripted microphone answer. The data goes in unquoted, so it must itself be valid
    // JSON: "STOP_MIXING" with {"error":0} becomes {"type":"STOP_MIXING","data":{"error":0}}.
    // Giving both arguments to one arg() call replaces them in a single pass, so a percent sign in
    // the data is not taken for a placeholder.
    static QJsonObject mic(const char* type, const char* data, int delayMs)
    {
        return QJsonObject { { "after", "teacher" }, { "callback", "mic" }, { "delayMs", delayMs },
            { "data", QString(R"({"type":"%1","data":%2})").arg(type, data) } };
    }

    // Set by open() and kept because commands() reads the file again at each call.
    QString journal_;
    // The address that open() loaded; js() passes it along with each script.
    QString page_;
};

// The page starts to take frames at a moment the test cannot know, so it cannot expect one certain
// picture. It computes the hashes of the first 3000 pictures instead and checks that each received
// hash is among them.
TEST_F(AiCourseMedia, FramesReachThePageFunctionsWithTheSdksBytesAndTheirFirstFrameIsReportedOncePerRegistration)
{
    open({ { "videoUid", "u" }, { "videoIntervalMs", 10 }, { "volume", 42 } });
    // A video function given before the event function is cleared by it; frames before a video function drop.
    js("NaBridge.Quenta.RegisterVideoDataCallBack(early); register(); enter();");
    ASSERT_TRUE(waitState([](const QJsonObject& s) { return s["entered"].toBool(); }));
    // A condition that stays false turns the wait into a plain pause of 300 ms, so its result is
    // not asserted.
    waitFor([] { return false; }, 300); // the teacher's frames flow meanwhile
    // The functions are registered before the camera is switched on, so its preview has somewhere
    // to go when it starts.
    js("frames(); call('aiCourse/device', { action: 1, deviceId: '0' });");
    ASSERT_TRUE(waitState([](const QJsonObject& s) {
        return s["frames"].toArray().size() == 2 && s["preview"].isObject() && s["audio"].isObject();
    })) << titles_.last().toStdString();

    const QJsonObject s = state();
    EXPECT_EQ(s["early"].toInt(), 0);
    std::set<uint32_t> hashes;
    // One and a half bytes per pixel: 640 * 360 = 230400, and half as much again makes 345600, the
    // length that each frame must have below.
    std::vector<unsigned char> picture(640 * 360 * 3 / 2);
    // At one frame every 10 ms, 3000 pictures stand for about 30 seconds of the stream. A slower
    // interval needs fewer, a faster one more.
    for (unsigned frame = 1; frame <= 3000; ++frame) {
        orvale::fillTestPicture(picture.data(), 640, 360, frame, orvale::PictureKind::Remote);
        hashes.insert(fnv(picture));
    }
    for (const QJsonValue& f : s["frames"].toArray()) {
        EXPECT_EQ(f["uid"].toString(), "u");
        EXPECT_EQ(f["stream"].toString(), "u_video");
        EXPECT_EQ(f["w"].toInt(), 640);
        EXPECT_EQ(f["h"].toInt(), 360);
        EXPECT_EQ(f["r"].toInt(), 0);
        EXPECT_EQ(f["len"].toInt(), 345600);
        // The hash can be as large as 2^32 - 1, which does not fit an int: toInt() would give 0
        // for it. A double holds each 32-bit value exactly, so the cast loses nothing.
        EXPECT_EQ(hashes.count(static_cast<uint32_t>(f["hash"].toDouble())), 1u) << "the SDK's own bytes";
    }
    // Two equal hashes would mean that the same picture was delivered twice, which the check
    // against the set alone would not notice.
    EXPECT_NE(s["frames"].toArray().at(0)["hash"], s["frames"].toArray().at(1)["hash"]);
    // The uid is the userId 5 that enter() puts into the room information, here as text. Whole
    // objects are compared, so an additional key would fail too.
    EXPECT_EQ(s["preview"].toObject(), (QJsonObject { { "uid", "5" }, { "len", 345600 }, { "w", 640 } }))
        << "the own camera reaches the same function";
    // 640 bytes are one 20 ms block: 16000 samples a second * 0.02 s = 320 samples, with 2 bytes
    // each on one channel.
    EXPECT_EQ(s["audio"].toObject(),
        (QJsonObject {
            { "uid", "u" }, { "rate", 16000 }, { "ch", 1 }, { "bps", 2 }, { "volum", 42 }, { "len", 640 } }));

    // The report joins its parts without a space, so the uid "u" and the following "size:" read as
    // "usize:". The expected text has to keep this form.
    ASSERT_TRUE(waitSender("first_video_frame uid: usize: 640x360"));
    ASSERT_TRUE(waitSender("first_video_frame uid: 5size: 640x360"));
    ASSERT_TRUE(waitSender("first_audio_frame uid: urates: 16000 channel: 1bytespersample: 2volum: 42"));
    // A new registration reports the first frames again.
    js("register(); frames();");
    // The wait is content with two reports or more; the count on the next line makes sure that
    // there is no third, although frames keep coming.
    ASSERT_TRUE(waitSender("first_video_frame uid: usize: 640x360", 2));
    EXPECT_EQ(senders("nimbra_kestra").filter("first_video_frame uid: usize: 640x360").size(), 2);
}

TEST_F(AiCourseMedia, AFrameWithoutUidArrivesEmptyAndProgressAsTheVeryFirstStatesGivesOnlyProgress)
{
    // The SDK gives milliseconds and the page gets seconds: 1500 becomes 1.5 and 60000 becomes 60.
    const char progress[] = R"({"error":0,"currentTime":1500,"totalTime":60000})";
    // The explicit null gives a frame without a uid, which must reach the page as an empty string
    // rather than as a missing or null value.
    open({ { "videoUid", QJsonValue::Null },
        { "messages", QJsonArray { mic("MIXING_PROGRESS", progress, 5), mic("MIXING_PROGRESS", progress, 10) } } });
    js("register(); frames(); enter();");
    ASSERT_TRUE(waitState([](const QJsonObject& s) { return s["frames"].toArray().size() >= 1; }));
    EXPECT_EQ(state()["frames"].toArray().at(0)["uid"].toString(), "");
    ASSERT_TRUE(waitFor([&] { return mixing().size() >= 2; }, 20000));
    // No START_MIXING came before, so a status entry in this list would be made up. Two equal
    // progress messages stay two events and are not merged.
    EXPECT_EQ(mixing(),
        (QStringList { R"({"progress":{"duration":60,"time":1.5}})", R"({"progress":{"duration":60,"time":1.5}})" }));
}

TEST_F(AiCourseMedia, TheBackgroundTracksAnswersReachThePageAsStatusAndProgress)
{
    const char progress[] = R"({"error":0,"currentTime":1500,"totalTime":60000})";
    // The rising delays of 5, 10, 15 and 20 fix the order in which the answers come, and the
    // expected list below relies on it.
    open({ { "teacherMedia", false },
        { "messages",
            QJsonArray { mic("START_MIXING", R"({"error":0,"filePath":"/m"})", 5), mic("MIXING_PROGRESS", progress, 10),
                mic("MIXING_PROGRESS", progress, 15), mic("STOP_MIXING", R"({"error":0,"filePath":"/m"})", 20) } } });
    js("register(); enter();");
    ASSERT_TRUE(waitFor([&] { return mixing().size() >= 5; }, 20000)) << titles_.last().toStdString();
    // Four answers give five events, because a successful start is told to the page as two
    // statuses, 1 and then 6. Each progress gives one event and the stop gives status 4.
    EXPECT_EQ(mixing(),
        (QStringList { R"({"status":1})", R"({"status":6})", R"({"progress":{"duration":60,"time":1.5}})",
            R"({"progress":{"duration":60,"time":1.5}})", R"({"status":4})" }));
    // The stop is the last answer of the scenario, so the counts below are taken after the start
    // and both progress messages have been sent.
    ASSERT_TRUE(waitSender("onMicCtrlResponseCallback: {\"type\":\"STOP_MIXING\""));
    EXPECT_EQ(senders("nimbra_kestra").filter("onMicCtrlResponseCallback: {\"type\":\"START_MIXING\"").size(), 1);
    EXPECT_EQ(senders("nimbra_kestra").filter("MIXING_PROGRESS").size(), 0) << "progress is not an event";

    // Unknown events and actions are reported and reach nobody.
    js("call('aiCourse/remixPlay', { action: 2, event: 5 }); call('aiCourse/remixPlay', { action: 7 });");
    ASSERT_TRUE(waitFor([&] { return senders("aiCourse/remixPlay").size() >= 2; }, 20000));
    EXPECT_EQ(senders("aiCourse/remixPlay"), (QStringList { "action: 2 event: 5 unknown", "action unknown7" }));
    // The mixing answers above came from the scenario, not from a command, so an entry here could
    // come only from one of the two refused calls.
    EXPECT_TRUE(commands("micCtrl").isEmpty());
}

TEST_F(AiCourseMedia, AGroupOfEffectsPlaysThroughTheSdksAnswersAndAFailedOneIsStillStopped)
{
    for (const char* name : { "a.wav", "bad.wav" }) {
        LocalServer::Reply reply;
        reply.body = silentWav(40);
        pages_.setReply("GET", std::string("/sounds/") + name, reply);
    }
    // Thirty seconds keep this effect playing until the test stops the group, while the 40 ms of
    // a.wav are over by then.
    LocalServer::Reply longer;
    longer.body = silentWav(30000);
    pages_.setReply("GET", "/sounds/c.wav", longer);
    // Files are named without their folder here; bad.wav gets error 3 as its answer, and the other
    // two play normally.
    open({ { "teacherMedia", false }, { "effectErrors", QJsonObject { { "bad.wav", 3 } } } });
    const QString base = QString::fromStdString(pages_.baseUrl()) + "/sounds/";
    // Entering empties the caches, so the group comes once the room is there.
    js("register(); enter();");
    ASSERT_TRUE(waitState([](const QJsonObject& s) { return s["entered"].toBool(); }));
    // All three %1 are replaced by the same base address. "medias" is a JSON array written as
    // text, so it stands in single quotes and keeps the double quotes inside.
    js(QString(R"(call('aiCourse/remixPlay', { action: 0, gid: 1, medias: '["%1a.wav", "%1bad.wav", "%1c.wav"]' });)")
            .arg(base));
    ASSERT_TRUE(waitFor([&] { return speaker().size() >= 3; }, 20000));
    // A copy, because speaker() reads the journal anew each time. Entries 0 to 2 are the three
    // starts in the order of the group, and what follows them are stops.
    QStringList played = speaker();
    for (int i = 0; i < 3; ++i) {
        const char* name[] = { "/a.wav\"", "/bad.wav\"", "/c.wav\"" };
        // The callId is not known beforehand, so only the parts around it are checked: the action
        // at the start, the file name with its closing quote, and the status at the end.
        EXPECT_TRUE(played[i].startsWith(R"({"action":"playAudioEffect","callId":)")) << played[i].toStdString();
        EXPECT_TRUE(played[i].contains(name[i])) << played[i].toStdString();
        EXPECT_TRUE(played[i].endsWith(R"("status":true})")) << played[i].toStdString();
    }
    ASSERT_TRUE(waitSender("start audio effect error next begin 3"));

    // The failed effect still counts as playing, so the group's stop stops it and the long one.
    js("call('aiCourse/remixPlay', { action: 1, gid: 1, medias: '[]' });");
    // The stop gives an empty media list, so the effects to stop are found by the gid alone.
    ASSERT_TRUE(waitFor([&] { return speaker().size() >= 5; }, 20000));
    played = speaker();
    // A stop repeats its start, callId included, with only the status turned to false. Changing
    // the recorded start therefore gives the exact text to look for.
    QString badStop = played[1];
    badStop.replace(R"("status":true)", R"("status":false)");
    // mid(3) leaves out the starts. The search does not depend on which of the two stops came
    // first.
    EXPECT_TRUE(played.mid(3).contains(badStop)) << played.join('\n').toStdString();
    EXPECT_EQ(played.mid(3).filter("/c.wav\"").size(), 1);
    EXPECT_EQ(played.mid(3).filter("/a.wav\"").size(), 0) << "a finished effect is no longer playing";
}

// The demo school's lesson: the welcome group and the background music on entering, "well done" on praise, and
// the frame counts in its title.
TEST_F(AiCourseMedia, TheDemoLessonPlaysItsSoundsAndCountsItsFrames)
{
    const std::string sounds = pages_.baseUrl() + "/aicourse/sounds/";
    for (const char* name : { "welcome-1", "welcome-2", "welcome-3", "welldone-1", "welldone-2", "background" }) {
        LocalServer::Reply reply;
        // The music is 60 seconds long, so it cannot end by itself during the test and must be
        // stopped by the lesson. The other sounds last 30 ms, which lets their groups run through
        // quickly.
        reply.body = silentWav(std::string(name) == "background" ? 60000 : 30);
        pages_.setReply("GET", std::string("/aicourse/sounds/") + name + ".wav", reply);
    }
    const DemoChildren children;
    AiCourseLesson lesson(children);
    // Here lessonMs is given, so the teacher leaves after the two lines and the page comes to its
    // end without help.
    open({ { "lesson", QJsonArray { "Hello!", "Well done!" } }, { "videoIntervalMs", 20 }, { "lessonMs", 400 } },
        "/aicourse/", lesson.html(sounds));
    // The title goes through "music playing", then "room left" and later "music stopped". They are
    // awaited in this order because only the newest title is looked at.
    ASSERT_TRUE(waitFor([&] { return titles_.last().contains("音乐 播放中"); }, 20000)) << titles_.last().toStdString();
    ASSERT_TRUE(waitFor([&] { return titles_.last().contains("房间 已离开"); }, 20000)) << titles_.last().toStdString();
    EXPECT_TRUE(titles_.last().contains("音效组 2")) << titles_.last().toStdString();
    EXPECT_TRUE(waitFor([&] { return titles_.last().contains("音乐 已停"); }, 20000)) << titles_.last().toStdString();
    // The labels mean pictures and sound; a count of 0 would show that frames or blocks never
    // reached the page's functions.
    EXPECT_FALSE(titles_.last().contains("画面 0 ")) << titles_.last().toStdString();
    EXPECT_FALSE(titles_.last().contains("声音 0 ")) << titles_.last().toStdString();
    // The second file of the "well done" group shows that the group went on after its first sound.
    ASSERT_TRUE(waitFor([&] { return speaker().filter("/welldone-2.wav").size() >= 1; }, 20000))
        << speaker().join('\n').toStdString();
    // A stop carries the same file name as its start, so a count of one means that the first
    // welcome sound was played once and ran to its end without being stopped.
    EXPECT_EQ(speaker().filter("/welcome-1.wav").size(), 1);
}

namespace {

// A page slower than the SDK: each video frame and audio block takes it 5 ms. It keeps the last ten frame numbers
// of each stream (the SDK stamps them into the bytes) and shows them in the title every tenth call.
const char kSlowPage[] = R"(<title>{}</title><script>
var S = { video: [], preview: [], audio: [], calls: 0, ping: 0 };
function t() { document.title = JSON.stringify(S); }
function slow(list, f) {
  var t0 = Date.now(); while (Date.now() - t0 < 5) {}
  list.push(new Float64Array(f.buffer, 0, 2)[1]);
  if (list.length > 10) list.shift();
  if (++S.calls % 10 == 0) t();
}
function call(method, params) { NaBridge.Quenta.CallNative(method, JSON.stringify(params), null); }
function start() {
  NaBridge.Quenta.RegisterCallBack(function (e) {});
  NaBridge.Quenta.RegisterVideoDataCallBack(function (f) {
    slow(f.streamId.indexOf('_preview') > 0 ? S.preview : S.video, f);
  });
  NaBridge.Quenta.RegisterAudioDataCallBack(function (a) { slow(S.audio, a); });
  call('aiCourse/zov', { action: 1, info: '{"roomId":"r1","token":"t","userId":5}' });
  call('aiCourse/device', { action: 1, deviceId: '0' });
}
t(); start();
</script>)";

} // namespace

// Runs the media fixture once per backend: the test parameter is handed to the base fixture
// through backend(). The TEST_P bodies below run only for the values that LUMO_BOTH_BACKENDS
// registers.
class AiCourseMediaBackends : public AiCourseMedia, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};

LUMO_BOTH_BACKENDS(AiCourseMediaBackends);

// The SDK delivers without a pause while the page needs 5 ms for each call, so frames must be
// dropped. The test checks that the page still answers, that no stream starves another and that
// the drops are logged.
TEST_P(AiCourseMediaBackends, FramesForASlowPageKeepOnlyTheNewestFewPerStreamAndThePageStaysAnswering)
{
    open({ { "videoIntervalMs", 0 }, { "audioIntervalMs", 0 }, { "staticPicture", true }, { "stampFrames", true } },
        "/aicourse", kSlowPage);
    // Waits until each of the three lists is full, so the distances measured later span ten
    // entries in both video streams.
    ASSERT_TRUE(waitState([](const QJsonObject& s) {
        for (const char* stream : { "video", "preview", "audio" }) {
            if (s[stream].toArray().size() < 10)
                return false;
        }
        return true;
    })) << titles_.last().toStdString();

    // A page call waits behind a few frames only.
    QElapsedTimer timer;
    // One second is as long as 200 calls of 5 ms. If frames piled up without a limit, the ping
    // would have to wait behind far more than that.
    timer.start();
    js("S.ping = 1; t();");
    ASSERT_TRUE(waitState([](const QJsonObject& s) { return s["ping"].toInt() == 1; }));
    EXPECT_LT(timer.elapsed(), 1000);

    // The teacher's video and the own camera's preview each get through, their frames in between dropped; the
    // sound gets through in order.
    const QJsonObject s = state();
    for (const char* stream : { "video", "preview" }) {
        const QJsonArray last = s[stream].toArray();
        const double gap = last.at(last.size() - 1).toDouble() - last.at(0).toDouble();
        // Ten numbers have nine steps between them. Without drops the distance would be 9; it must
        // be over 18, so on average more than every second frame was left out.
        EXPECT_GT(gap, 2 * (last.size() - 1)) << stream << ": " << titles_.last().toStdString();
    }
    // Only the order is checked here: numbers may be missing, but none may come twice or go back.
    const QJsonArray sound = s["audio"].toArray();
    for (int i = 1; i < sound.size(); ++i)
        EXPECT_GT(sound.at(i).toDouble(), sound.at(i - 1).toDouble()) << titles_.last().toStdString();
    // The drop count is logged at each power of two.
    ASSERT_TRUE(waitFor([&] { return logCount("AI course frames dropped for a slow page: ") >= 4; }));
    QRegularExpressionMatchIterator lines
        = QRegularExpression("AI course frames dropped for a slow page: (\\d+)").globalMatch(processLog());
    // Starts at 1 and doubles for each line found: 1, 2, 4, 8 and so on. A missing, repeated or
    // misplaced line puts the sequence out of step and fails.
    for (qulonglong expected = 1; lines.hasNext(); expected *= 2)
        EXPECT_EQ(lines.next().captured(1).toULongLong(), expected);
    js("call('aiCourse/zov', { action: 0 });");
}

namespace {

// A lesson page that plays the teacher's sound: every block into A (SoundBlocks.h), its count into the title.
const std::string kSoundPage = std::string("<title>{}</title><script>") + sound::kSoundPageScript + R"(
var calls = 0;
function t() { document.title = JSON.stringify({ count: A.n.length, stalled: A.stalled }); }
function r() { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(A)); }
function call(method, params) { NaBridge.Quenta.CallNative(method, JSON.stringify(params), null); }
NaBridge.Quenta.RegisterCallBack(function (e) {});
NaBridge.Quenta.RegisterVideoDataCallBack(function (f) {});
NaBridge.Quenta.RegisterAudioDataCallBack(function (a) { sound(a.buffer); if (++calls % 10 == 0) t(); });
call('aiCourse/zov', { action: 1, info: '{"roomId":"r1","token":"t","userId":5}' });
call('aiCourse/device', { action: 1, deviceId: '0' });
t();
</script>)";

} // namespace

TEST_P(AiCourseMediaBackends, SoundBlocksReachThePageAllAndInOrderAndAStalledPageKeepsOnlyTheirBacklog)
{
    // The SDK's real pace: a 20 ms block every 20 ms, the teacher's video and the own camera beside it.
    open({ { "stampFrames", true } }, "/aicourse", kSoundPage);
    // Fetches the page's full record A through the "openUrl" call, since the title carries only
    // the count and the stall position. Each use asks the page again, so it shows the state at
    // that moment.
    const auto blocks = [&] {
        js("r();");
        return sound::Blocks(QJsonDocument::fromJson(report().toUtf8()).object());
    };
    // A hundred blocks of 20 ms are about two seconds of sound. The page renews its title at every
    // tenth block, so the count is seen in steps of ten.
    ASSERT_TRUE(waitState([](const QJsonObject& a) { return a["count"].toInt() >= 100; }))
        << titles_.last().toStdString();
    sound::expectAllInOrder(blocks());
    // At the SDK's normal pace the page keeps up, so a single dropped block would already be
    // wrong.
    EXPECT_EQ(logCount("AI course sound blocks dropped"), 0);

    // Puts the stall just beyond the blocks that have already arrived, so the part checked above
    // is left alone.
    js("A.stallAt = A.n.length + 1;");
    // A stalled value below 0 means that the stall has not happened yet. After it the test waits
    // for the kept backlog and 40 more blocks, about 0.8 seconds of sound, so the record also
    // shows how delivery goes on.
    ASSERT_TRUE(waitState([](const QJsonObject& a) {
        return a["stalled"].toInt() >= 0 && a["count"].toInt() >= a["stalled"].toInt() + sound::kBacklog + 40;
    })) << titles_.last().toStdString();
    sound::expectStallKeptTheBacklog(blocks());
    EXPECT_TRUE(waitFor([&] { return logCount("AI course sound blocks dropped for a slow page: 1") >= 1; }))
        << processLog().toStdString();
    js("call('aiCourse/zov', { action: 0 });");
}
