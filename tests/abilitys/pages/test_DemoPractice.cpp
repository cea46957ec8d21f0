/*
 * Runs the AI practice page from its downloads through room, sound, face switch and sticker to its
 * way back. The page writes its state into its title, so the tests read progress from titles_ and
 * check the SDK's side in the journal. The last steps are waited for first; earlier ones are then
 * looked up in the titles already collected.
 */
#include "AbilityFixture.h"
#include "AiPracticePage.h"
#include "ProcessTestUtil.h"

#include <QFileInfo>
#include <QRegularExpression>

// The demo school's AI practice page in the real helper: its sticker and sound from the page's own server.
class DemoPractice : public AbilityFixture
{
};

TEST_F(DemoPractice, ThePageDownloadsEntersPlaysSwitchesTheFaceAndCountsFrames)
{
    useSdk(R"({"effectMs": 30, "stepMs": 2, "enterMs": 5})");
    pages_.setReply(
        "GET", "/stickers/crown.zip", { 200, processtest::readFile(LUMO_STICKERS_DIR "/crown.zip").toStdString(), {} });
    // Not wave data: what counts is that the file arrives and that its path is handed to the SDK.
    pages_.setReply("GET", "/aicourse/sounds/welcome-1.wav", { 200, "not a wave file", {} });
    const DemoChildren children;
    AiPracticePage practice(children);
    ASSERT_TRUE(startHelper());
    page_ = trustedPage("/aicourse/practice/", practice.html());
    channel_->createBrowser(1, page_);
    // Looks at the latest title alone, while the filter calls below search every title so far.
    const auto shows = [&](const char* part) {
        return waitFor([&] { return !titles_.isEmpty() && titles_.last().contains(part); }, 20000);
    };
    // Once this holds, titles_ is not empty, which the later calls of last() rely on.
    ASSERT_TRUE(shows("声音 播放完了")) << (titles_.isEmpty() ? "" : titles_.last().toStdString());
    EXPECT_TRUE(shows("人脸检测 开 · 贴纸 皇冠")) << titles_.last().toStdString();
    EXPECT_TRUE(shows("画面 11")) << titles_.last().toStdString();
    EXPECT_FALSE(titles_.filter("下载 sticker 100% · sound 100%").isEmpty());
    EXPECT_FALSE(titles_.filter("版本 3.1.0").isEmpty()) << "the client's version from getNativeEnv";
    EXPECT_FALSE(titles_.filter("房间 已进入").isEmpty());
    const QStringList calls = journal();
    EXPECT_FALSE(calls.filter(QRegularExpression("^speakerCtrl .*playAudioEffect.*aipractice/welcome-1.wav")).isEmpty())
        << calls.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(downloads() + "/aipractice/crown.zip"));

    // The way back: the camera goes off, the room and the engine end, then the start page opens.
    ASSERT_TRUE(channel_->executeJavaScript(1, "back();", page_));
    ASSERT_TRUE(take("msg_new_tab"));
    EXPECT_TRUE(shows("引擎 已结束 | 房间 已离开")) << titles_.last().toStdString();
    // The journal only grows, so what follows the earlier count was caused by back().
    const QStringList after = journal().mid(calls.size());
    // The parameters are a JSON text inside the journal's JSON, so a backslash, a quote and a
    // colon may stand before false; \W+ takes them all.
    EXPECT_FALSE(after.filter(QRegularExpression("^cameraCtrl .*devicestatus\\W+false")).isEmpty())
        << after.join('\n').toStdString();
    EXPECT_FALSE(after.filter(QRegularExpression("^exitClassroom")).isEmpty()) << after.join('\n').toStdString();
    EXPECT_FALSE(after.filter(QRegularExpression("^destroyEngine")).isEmpty()) << after.join('\n').toStdString();
}
