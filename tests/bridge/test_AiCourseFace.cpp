#include "AiCourseFixture.h"

#include "include/cef_values.h"

namespace {

// The extra-info list the browser process hands the renderer: element 4 is the face-sticker switch.
CefRefPtr<CefListValue> stickers(bool on)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (int i = 0; i < 4; ++i)
        list->SetString(i, "");
    list->SetBool(4, on);
    return list;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Stickers and face detection of the AI-course page, on our face library and real-time SDK.
class AiCourseFace : public AiCourseRoom
{
protected:
    void SetUp() override
    {
        AiCourseRoom::SetUp();
        LocalServer::Reply ears;
        ears.body = fileBytes(QStringLiteral(LUMO_STICKERS_DIR "/ears.zip")).toStdString();
        pages_.setReply("GET", "/s/ears.zip", ears);
        url_ = QString::fromStdString(pages_.baseUrl() + "/s/ears.zip");
    }
    QString configure() const
    {
        return QString("call('aiCourse/config', {magicFace: JSON.stringify({resUrl: '%1'})}, null);").arg(url_);
    }

    QString url_;
};

TEST_F(AiCourseFace, ThePageConfiguresTheStickerPackageAndItsRequestsReachTheFaceEngine)
{
    open({ { "teacher", false } }, kRoomPage, stickers(true));
    js("register();" + configure());
    ASSERT_TRUE(waitSender("aiCourse/config", "arsticker enabled PreConfigSticker url:" + url_));
    ASSERT_TRUE(waitSender("nimbra_kestra", "sticker download success: " + url_));

    js(R"(call('aiCourse/magicFace', {action: 3}, 'face3'); call('aiCourse/magicFace', {action: 1, interval: 2}, 'face1');
call('aiCourse/magicFace', {action: 9}, 'face9'); mark('done');)");
    ASSERT_TRUE(waitAnswers("face9", 1));
    EXPECT_EQ(answers("face9"), QJsonArray { false });
    EXPECT_TRUE(answers("face3").isEmpty() && answers("face1").isEmpty()) << "answers come as events";
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "sticker open with time: 30"));
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "face detect open with interval: 2"));
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "action unknown9"));
    // The engine starts on the first request, with the AI course as its receiver.
    ASSERT_TRUE(waitSender("nimbra_kestra", "FACE_INIT_SUCCESS"));
    ASSERT_TRUE(waitSender("nimbra_kestra", "FACE_STICKER_SUCCESS"));
    ASSERT_TRUE(waitSender("nimbra_kestra", "DETECT_OPEN_SUCCESS"));
    EXPECT_TRUE(waitFor([&] { return logCount("/download/ears.zip for 30000 ms") == 1; })) << "no time: 30 s";

    // A sticker for 5 s, then one removed at once.
    js(R"(call('aiCourse/magicFace', {action: 3, time: 5}, null); call('aiCourse/magicFace', {action: 2}, null);)");
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "sticker close"));
    EXPECT_TRUE(waitFor([&] { return logCount("/download/ears.zip for 5000 ms") == 1; }));
    EXPECT_TRUE(waitFor([&] { return logCount("excuteSetSticker  for 0 ms") == 1; }));
}

TEST_F(AiCourseFace, WithStickersSwitchedOffThePageGetsNothingAndNothingIsFiled)
{
    open({ { "teacher", false } }, kRoomPage, stickers(false));
    js("register();" + configure()
        + R"(call('aiCourse/magicFace', {action: 9}, 'face9'); call('aiCourse/magicFace', {action: 3}, 'face3');
mark('done');)");
    ASSERT_TRUE(waitAnswers("mark", 1));
    ASSERT_TRUE(waitSender("aiCourse/config", "arsticker disabled!"));
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "arsticker disabled!", 2));
    EXPECT_TRUE(answers("face9").isEmpty()) << "refused before anything is filed";
    EXPECT_EQ(senders("nimbra_kestra").filter("sticker download").size(), 0);
    EXPECT_EQ(senders("aiCourse/magicFace").filter("sticker open").size(), 0);
}
