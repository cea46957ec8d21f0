/*
 * Drives stickers and face detection from a page's script through the helper to the face engine,
 * and checks each stage by what it leaves behind: answers and events in the page title, analytics
 * records, and lines of the process log. The sticker package comes from the local page server, so
 * its URL must be configured and the download reported before a sticker is asked for. For the
 * picture itself, the page hashes its newest preview frame, and the test compares that with the
 * hash of a frame it computes in its own process.
 */
#include "AiCourseFixture.h"
#include "AiCourseLesson.h"
#include "DemoChildren.h"

#include "I420Picture.h"
#include "face/FaceApi.h"
#include "face/SyntheticFaces.h"

#include "include/cef_values.h"

#include <dlfcn.h>

#include <cstdint>
#include <vector>

namespace {

// The extra-info list the browser process hands the renderer: element 4 is the face-sticker switch.
CefRefPtr<CefListValue> stickers(bool on)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    // The first four elements are placeholders that bring the switch to index 4.
    for (int i = 0; i < 4; ++i)
        list->SetString(i, "");
    list->SetBool(4, on);
    return list;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives empty bytes, not a failure here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The AI-course page with its own camera: face events go into S, the newest preview frame is kept and hashed on
// request (FNV-1a of its bytes), and S goes into the title.
const char kCameraPage[] = R"(<title>{}</title><script>
var S = { events: [], previews: 0, hash: 0, hashes: 0 };
var last = null;
function t() { document.title = JSON.stringify(S); }
function hash() {
  var a = new Uint8Array(last), h = 0x811c9dc5;
  for (var i = 0; i < a.length; i++) { h ^= a[i]; h = Math.imul(h, 16777619); }
  S.hash = h >>> 0; S.hashes++; t();
}
function call(method, params) { NaBridge.Quenta.CallNative(method, JSON.stringify(params), null); }
NaBridge.Quenta.RegisterCallBack(function (e) { if (e.method === 'aiCourse/magicFace') { S.events.push(e); t(); } });
NaBridge.Quenta.RegisterVideoDataCallBack(function (f) {
  if (f.streamId.indexOf('_preview') < 0) return;
  last = f.buffer; S.previews++;
  if (S.previews % 10 === 1) t();
});
NaBridge.Quenta.CallNative('aiCourse/zov', JSON.stringify({ action: 1, info: '{"roomId":"r1","token":"t","userId":5}' }),
  function (v) { if (v) call('aiCourse/device', { action: 1, deviceId: '0' }); });
t();
</script>)";

// Must stay in step with hash() in kCameraPage: unsigned 32-bit multiplication wraps here just as
// Math.imul does there, and the page's >>> 0 makes its result unsigned, so equal bytes give equal
// numbers.
uint32_t fnv(const std::vector<unsigned char>& bytes)
{
    uint32_t h = 0x811c9dc5u;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

// What our face library makes of a picture with a sticker (a second engine of the library in this process).
std::vector<unsigned char> withSticker(std::vector<unsigned char> in, const std::string& sticker, int width, int height)
{
    void* library = ::dlopen(LUMO_FRAMEWORKS_DIR "/sensetime.framework/Versions/A/sensetime", RTLD_NOW);
    auto factory
        = library ? reinterpret_cast<arsticker::CreateStEngineFn>(::dlsym(library, "createStEngine")) : nullptr;
    // Reached both when the library doesn't load and when it lacks the symbol; the empty result
    // tells the caller.
    if (!factory)
        return {};
    arsticker::IFaceEngine* engine = factory();
    const std::string models = LUMO_FRAMEWORKS_DIR "/../Resources/face/";
    const std::string settings = "{\"action\": \"" + models + "M_SenseME_Action_5.4.0.model\", \"face_video\": \""
        + models + "M_SenseME_Face_Video_5.3.3.model\"}";
    std::vector<unsigned char> out(in.size());
    arsticker::detect_info info;
    // Zero means success for each call, and the && chain keeps the order: models first, then the
    // sticker, then the picture. A failed step skips the rest, but the engine is still released
    // below.
    const bool ok = engine->init(settings.c_str()) == 0 && engine->setStikerPath(sticker.c_str()) == 0
        && engine->handleImage(
               width, height, in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), info)
            == 0;
    engine->release();
    return ok ? out : std::vector<unsigned char>();
}

} // namespace

// Stickers and face detection of the AI-course page, on our face library and real-time SDK.
class AiCourseFace : public AiCourseRoom
{
protected:
    void SetUp() override
    {
        // The base class starts pages_, whose URL is needed below.
        AiCourseRoom::SetUp();
        LocalServer::Reply ears;
        ears.body = fileBytes(QStringLiteral(LUMO_STICKERS_DIR "/ears.zip")).toStdString();
        pages_.setReply("GET", "/s/ears.zip", ears);
        url_ = QString::fromStdString(pages_.baseUrl() + "/s/ears.zip");
    }
    QString configure() const
    {
        // magicFace is a JSON string inside the JSON parameters, hence the inner stringify. The
        // null key asks for no answer in kRoomPage; kCameraPage's call() takes two parameters and
        // ignores it. The page must define call() before this runs.
        return QString("call('aiCourse/config', {magicFace: JSON.stringify({resUrl: '%1'})}, null);").arg(url_);
    }

    QString url_;
};

TEST_F(AiCourseFace, ThePageConfiguresTheStickerPackageAndItsRequestsReachTheFaceEngine)
{
    open({ { "teacher", false } }, kRoomPage, stickers(true));
    js("register();" + configure());
    ASSERT_TRUE(waitSender("aiCourse/config", "arsticker enabled PreConfigSticker url:" + url_));
    // The sticker requests below need the package, so the test waits for its download first.
    ASSERT_TRUE(waitSender("nimbra_kestra", "sticker download success: " + url_));

    js(R"(call('aiCourse/magicFace', {action: 3}, 'face3'); call('aiCourse/magicFace', {action: 1, interval: 2}, 'face1');
call('aiCourse/magicFace', {action: 9}, 'face9'); mark('done');)");
    ASSERT_TRUE(waitAnswers("face9", 1));
    EXPECT_EQ(answers("face9"), QJsonArray { false });
    // Checked once face9 is answered, which was requested after these two.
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
    // The two spaces before "for" stand where the other lines have the package path: removal sets
    // an empty sticker.
    EXPECT_TRUE(waitFor([&] { return logCount("excuteSetSticker  for 0 ms") == 1; }));

    // Times beyond the count of milliseconds stop at its limit; negative ones mean no removal.
    js(R"(call('aiCourse/magicFace', {action: 3, time: 2000000000}, null);
call('aiCourse/magicFace', {action: 3, time: -5}, null);)");
    // 2000000000 s would be 2000000000000 ms, far above the int limit of 2147483647.
    EXPECT_TRUE(waitFor([&] { return logCount("/download/ears.zip for 2147483647 ms") == 1; }));
    EXPECT_TRUE(waitFor([&] { return logCount("/download/ears.zip for 0 ms") == 1; }));
}

TEST_F(AiCourseFace, WithStickersSwitchedOffThePageGetsNothingAndNothingIsFiled)
{
    open({ { "teacher", false } }, kRoomPage, stickers(false));
    js("register();" + configure()
        + R"(call('aiCourse/magicFace', {action: 9}, 'face9'); call('aiCourse/magicFace', {action: 3}, 'face3');
mark('done');)");
    // The page sets the mark itself, so it proves only that the script ran to its end; the records
    // awaited next show that the helper handled the requests.
    ASSERT_TRUE(waitAnswers("mark", 1));
    ASSERT_TRUE(waitSender("aiCourse/config", "arsticker disabled!"));
    // Two records, one for each magicFace request, including the unknown action 9 that is answered
    // with false when stickers are on.
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "arsticker disabled!", 2));
    EXPECT_TRUE(answers("face9").isEmpty()) << "refused before anything is filed";
    // Absence means something only now, after the refusals have been recorded.
    EXPECT_EQ(senders("nimbra_kestra").filter("sticker download").size(), 0);
    EXPECT_EQ(senders("aiCourse/magicFace").filter("sticker open").size(), 0);
}

TEST_F(AiCourseFace, TheCameraPictureCarriesTheStickerExactlyAndTheFaceCountReachesThePage)
{
    // The camera sees two faces, drawn once (its first frame).
    open({ { "teacher", false }, { "faces", 2 }, { "gesture", 0 }, { "staticPicture", true },
             { "videoIntervalMs", 20 } },
        kCameraPage, stickers(true));
    // The page updates its title on the 1st, 11th, 21st preview and so on, so the first frame
    // already shows up here.
    ASSERT_TRUE(waitFor([&] { return state()["previews"].toInt() > 0; }, 20000)) << titles_.last().toStdString();
    // I420 size: 230400 bytes of Y plus 57600 each of U and V make 345600. The scene drawn next
    // must match the scenario's two faces and gesture 0, and staticPicture keeps later frames
    // equal to it.
    std::vector<unsigned char> camera(640 * 360 * 3 / 2);
    face::drawScene(camera.data(), 640, 360, face::layoutScene(640, 360, 2, 0, 1));
    auto hashNow = [&] {
        // The counter tells a new hash from the previous one even when both have the same value.
        // The hash is read as a double because an unsigned 32-bit number can exceed int.
        const int before = state()["hashes"].toInt();
        js("hash();");
        EXPECT_TRUE(waitFor([&] { return state()["hashes"].toInt() > before; }, 20000));
        return static_cast<uint32_t>(state()["hash"].toDouble());
    };
    EXPECT_EQ(hashNow(), fnv(camera)) << "nothing switched on: the camera's own bytes";

    // Face detection on, then a sticker from the configured package.
    js(configure() + "call('aiCourse/magicFace', {action: 1, interval: 1});");
    ASSERT_TRUE(waitFor([&] { return eventsWith("faceInCamera").size() > 0; }, 20000)) << titles_.last().toStdString();
    const QJsonObject count = eventsWith("faceInCamera").at(0).toObject();
    EXPECT_EQ(count["action"].toInt(), 0);
    EXPECT_EQ(count["message"].toString(), R"({"faceInCamera": "2"})");
    ASSERT_TRUE(waitFor([&] { return eventsWith("faceData").size() > 0; }, 20000));
    EXPECT_EQ(eventsWith("faceData").at(0).toObject()["message"].toString(), R"({"faceData": "[2]"})");
    EXPECT_EQ(eventsWith("faceData").at(0).toObject()["action"].toInt(), 1);
    ASSERT_TRUE(waitSender("nimbra_kestra", "sticker download success: " + url_));

    // Time 0 means no timed removal, so the sticker stays on however long the comparison below
    // takes.
    js("call('aiCourse/magicFace', {action: 3, time: 0});");
    ASSERT_TRUE(waitSender("nimbra_kestra", "FACE_STICKER_SUCCESS"));
    const std::vector<unsigned char> expected
        = withSticker(camera, (QStringLiteral(LUMO_STICKERS_DIR) + "/ears.zip").toStdString(), 640, 360);
    // An empty result means the library failed in this process. A result equal to the camera
    // picture would let the next check pass with no sticker drawn.
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected, camera);
    // Each try asks for a fresh hash, since frames from before the sticker may still be the newest
    // at first.
    EXPECT_TRUE(waitFor([&] { return hashNow() == fnv(expected); }, 20000)) << "the sticker where the library drew it";
    EXPECT_TRUE(shootI420(expected, 640, 360, "face-stickers-page-preview-ears"));

    // Sticker and detection off: the camera's bytes again.
    js("call('aiCourse/magicFace', {action: 2}); call('aiCourse/magicFace', {action: 0});");
    // Polled for the same reason: frames with the sticker may still arrive after the requests.
    EXPECT_TRUE(waitFor([&] { return hashNow() == fnv(camera); }, 20000));
}

TEST_F(AiCourseFace, TheDemoLessonPreparesItsStickerShowsTheFacesAndWearsTheStickerWhenTheTeacherAsks)
{
    LocalServer::Reply crown;
    crown.body = fileBytes(QStringLiteral(LUMO_STICKERS_DIR "/crown.zip")).toStdString();
    // Set before the page opens, because the lesson page asks for the package by itself; this test
    // runs no script of its own.
    pages_.setReply("GET", "/stickers/crown.zip", crown);
    const DemoChildren children;
    AiCourseLesson lesson(children);
    open({ { "lesson", QJsonArray { "Hello!", "Put on your sticker crown, please!", "Bye." } }, { "lessonMs", 300 },
             { "faces", 2 } },
        lesson.html(), stickers(true));
    const QString url = QString::fromStdString(pages_.baseUrl() + "/stickers/crown.zip");
    ASSERT_TRUE(waitSender("aiCourse/config", "arsticker enabled PreConfigSticker url:" + url));
    ASSERT_TRUE(waitFor([&] { return titles_.last().contains("人脸 2"); }, 20000)) << titles_.last().toStdString();
    // Searches every title so far, not just the last, since a later title may already have
    // replaced the one that names the crown sticker and its 5 seconds.
    ASSERT_TRUE(waitFor([&] { return !titles_.filter("贴纸 皇冠 5 秒").isEmpty(); }, 20000))
        << titles_.last().toStdString();
    ASSERT_TRUE(waitSender("aiCourse/magicFace", "sticker open with time: 5"));
    ASSERT_TRUE(waitSender("nimbra_kestra", "FACE_STICKER_SUCCESS"));
    EXPECT_TRUE(waitFor([&] { return logCount("/download/crown.zip for 5000 ms") == 1; }));
}
