// Frames per second and latency of the teacher's 640x360 I420 frames from our real-time SDK's callback into an
// AI-course page's video function registered through NaBridge.Quenta (the real helper on the script host), beside
// the raw limit of copying the same 345,600 bytes (FrameBench.h). The SDK stamps each frame's first bytes with its
// time and number, so the page's count gives the frames dropped for it.
#include "../FrameBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const char kPage[] = R"(<script>
var n = 0;
function onVideo(f) {
  if (f.uid != "9001" || f.buffer.byteLength != 345600) return;
  if (++n % 100 == 0) {
    var stamp = new Float64Array(f.buffer, 0, 2);
    NaBridge.log(stamp[0] + " " + n + " " + stamp[1]);
  }
}
function start() {
  NaBridge.Quenta.RegisterCallBack(function (e) {});
  NaBridge.Quenta.RegisterVideoDataCallBack(onVideo);
  NaBridge.Quenta.CallNative("aiCourse/zov",
    JSON.stringify({ action: 1, info: JSON.stringify({ roomId: "bench", token: "t", userId: 5 }) }), null);
}
function stop() { NaBridge.Quenta.CallNative("aiCourse/zov", JSON.stringify({ action: 0 }), null); }
</script>)";

// Frames sent back to back wait in the helper's bounded queue; the page gets the newest.
QByteArray scenario(const char* interval)
{
    return QByteArray("{\"videoIntervalMs\":") + interval
        + ",\"staticPicture\":true,\"stampFrames\":true,\"stepMs\":0,\"enterMs\":1,"
          "\"teacherMs\":1,\"lessonMs\":600000}";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    framebench::Bundle bundle;
    if (!bundle.prepare(root.path(), "nimbrasdk_mac_framework", kPage))
        return 1;
    // Back to back, then paced at 1 ms.
    return framebench::report(bundle, 640 * 360 * 3 / 2, "LUMO_NIMBRA_SCENARIO",
               { { "videoIntervalMs 0", scenario("0") }, { "videoIntervalMs 1", scenario("1") } }, 40)
        ? 0
        : 1;
}
