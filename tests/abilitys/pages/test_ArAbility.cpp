/*
 * Follows face switches from the page through arEngineCtrl to the engine, and the engine's events
 * back to the page, the log and analytics. Each switch that reaches the engine comes back as one
 * arEngineEvent, with flag 0 for success or flag 1 and the engine's code as msg. Refused input
 * leaves a log line and no event, which the tests show by the next report being a later one. The
 * second test goes on to the picture and looks for the sticker's colour in the camera's preview
 * frames.
 */
#include "AbilityFixture.h"
#include "ProcessTestUtil.h"

#include <QJsonDocument>

namespace {

// The crown sticker's gold (#f5c518) in I420 chroma.
const int kGoldU = 45;
// Both follow from BT.601 in video range: for (245, 197, 24) U is -0.148 * 245 - 0.291 * 197 +
// 0.439 * 24 + 128, about 45, and V is 0.439 * 245 - 0.368 * 197 - 0.071 * 24 + 128, about 161.
const int kGoldV = 161;

} // namespace

// The face switches of the page, on our face library inside the real helper; its switch for face detection fails.
class ArAbilityPage : public AbilityFixture
{
protected:
    void SetUp() override
    {
        AbilityFixture::SetUp();
        useSdk("{}", R"({"settings": {"face_detect_open": -1}})");
    }
    // The next face event's raw text, skipping the engine's start.
    QString event()
    {
        // The engine's start reports on its own and may come before the first switch's event, so
        // such texts are passed over.
        QString text = report();
        while (text.contains("FACE_INIT"))
            text = report();
        return text;
    }
};

TEST_F(ArAbilityPage, SwitchesReachTheEngineAndItsEventsThePageOnceAMinuteToAnalytics)
{
    open("<script>reg();</script>");
    js("call('arEngineCtrl', 'no json'); call('arEngineCtrl', { interval: 3 }); r('taken');");
    // "taken" is the first report: a text that is no JSON and an object without an action are both
    // logged and not answered.
    EXPECT_EQ(report(), "taken");
    EXPECT_TRUE(waitFor([&] {
        return logCount("Handle : invalid json. | no json") == 1
            && logCount("Handle : action.empty(). | {\"interval\":3}") == 1;
    })) << processLog().toStdString();

    js("call('arEngineCtrl', { action: 'face_detect_open' });");
    const QString failed = R"({"data":{"action":"face_detect_open","flag":1,"msg":"-1"},"method":"arEngineEvent"})";
    EXPECT_EQ(event(), failed);
    // The same failure with an interval of its own; the log lines below show 10 for this call and
    // 30 for the one without an interval.
    js("call('arEngineCtrl', { action: 'face_detect_open', interval: 10 });");
    EXPECT_EQ(event(), failed);
    js("call('arEngineCtrl', { action: 'beauty_set', level: 3 });");
    EXPECT_EQ(QJsonDocument::fromJson(event().toUtf8()).object()["data"].toObject(),
        (QJsonObject { { "action", "beauty_set" }, { "flag", 0 }, { "msg", "" } }));
    // A sticker outside the download folders never reaches the engine; none at all does.
    js("call('arEngineCtrl', { action: 'sticker', path: '/etc/hostname' });"
       "call('arEngineCtrl', { action: 'sticker', path: '"
        + downloads().toStdString()
        + "/../../x.zip' });"
          "call('arEngineCtrl', { action: 'sticker', path: '' });");
    // Three calls, one event. The second path begins with the download folder but climbs out of
    // it, so comparing the beginning of the text would not be enough to refuse it.
    EXPECT_EQ(QJsonDocument::fromJson(event().toUtf8()).object()["data"].toObject(),
        (QJsonObject { { "action", "sticker" }, { "flag", 0 }, { "msg", "" } }));
    js("call('arEngineCtrl', { action: 'spin' }); r('after');");
    // No event came for the unknown action.
    EXPECT_EQ(report(), "after");

    EXPECT_TRUE(waitFor([&] { return logCount("ArAbility : sticker | \r") == 1; })) << processLog().toStdString();
    EXPECT_EQ(logCount("ArAbility : face_detect_open | 30\r"), 1);
    EXPECT_EQ(logCount("ArAbility : face_detect_open | 10\r"), 1);
    EXPECT_EQ(logCount("ArAbility : beauty_set | {\"action\":\"beauty_set\",\"level\":3}\r"), 1);
    EXPECT_EQ(logCount("sticker outside the download folders"), 2);
    EXPECT_EQ(logCount("ArAbility : spin"), 0);
    EXPECT_EQ(logCount("Ability start : ar"), 1) << "started once";
    EXPECT_FALSE(journal().join('\n').contains("arEngineCtrl")) << "taken by the face ability, never the SDK's";
    EXPECT_TRUE(waitFor([&] { return events("ar_sticker", "FACE_BEAUTY_SUCCESS") == 1; }));
    EXPECT_EQ(events("ar_sticker", "DETECT_OPEN_FAIL-1"), 1) << "the second failure came within the minute";
}

// The page counts in I420 order: n luma bytes, then n / 4 of U, then n / 4 of V. In a frame of 640
// by 360, n is 230400, so U starts at 230400 and V at 288000, and a sample is gold when both are
// within 2 of the sticker's values.
TEST_F(ArAbilityPage, ADownloadedStickerShowsInTheCamerasPreviewFrames)
{
    // Replaces the scenario from SetUp, so face_detect_open no longer fails; it must come before
    // open starts the helper.
    useSdk("{}", R"({"faces": [1]})"); // the library sees one student in every frame
    LocalServer files;
    files.setReply(
        "GET", "/stickers/crown.zip", { 200, processtest::readFile(LUMO_STICKERS_DIR "/crown.zip").toStdString(), {} });
    ASSERT_TRUE(files.start());
    // Each preview frame while measuring: how many chroma samples carry the sticker's gold.
    open("<script>var measure = 0;"
         "NaBridge.Corvel.callNative('reg', function (t) {"
         "  if (typeof t === 'string') { var m = JSON.parse(t);"
         "    if (m.method === 'downLoad' && m.data.status === 2) r('downloaded');"
         "    if (m.method === 'arEngineEvent' && m.data.action === 'sticker') r('sticker ' + m.data.flag);"
         "    return; }"
         "  if (t.method !== 'videoDataCallback' || t.uid !== '7' || measure <= 0) return;"
         "  measure--;"
         "  var b = new Uint8Array(t.data), n = t.width * t.height, q = n / 4, gold = 0;"
         "  for (var i = 0; i < q; i++)"
         "    if (Math.abs(b[n + i] - "
        + std::to_string(kGoldU) + ") <= 2 && Math.abs(b[n + q + i] - " + std::to_string(kGoldV)
        + ") <= 2) gold++;"
          "  r({ gold: gold });"
          "});</script>");
    js("call('downLoad', { data: [{ url: '" + files.baseUrl() + "/stickers/crown.zip', localPath: 'stickers/' }] });");
    ASSERT_EQ(report(), "downloaded");
    // The user id 7 is the uid that the page's function lets through, and measure is set last so
    // that exactly three frames are reported.
    js("call('createEngine', '{}'); call('setAccessToken', { userId: '7' });"
       "call('cameraCtrl', { action: 'devicectrl', devicestatus: true, deviceindex: '0' }); measure = 3;");
    // No gold before the sticker is on, so what is found later cannot come from the camera's own
    // picture.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(next(), (QJsonObject { { "gold", 0 } }));

    js("call('arEngineCtrl', { action: 'sticker', path: '" + downloads().toStdString() + "/stickers/crown.zip' });");
    // measure has run down to 0 by now; otherwise a frame's report could come in before this one.
    ASSERT_EQ(report(), "sticker 0");
    js("measure = 10;");
    // The best of ten frames decides, so a frame without the sticker just after the switch does no
    // harm.
    int most = 0;
    for (int i = 0; i < 10; ++i)
        most = std::max(most, next()["gold"].toInt());
    EXPECT_GT(most, 100) << "the crown is drawn above the student's face";
}
