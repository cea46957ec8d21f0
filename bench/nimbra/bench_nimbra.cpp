// Frames per second, latency and CPU of 640x360 I420 frames from our real-time SDK's callback into an AI-course page's
// video function registered through NaBridge.Quenta (the real helper, on the script host and in WebKit), back to
// back and at the lesson's rates of 15 and 30 frames a second with one and two streams (the teacher, the own
// camera's preview; the lesson has no third), the teacher's sound beside them, against the raw limit of copying the
// same 345,600 bytes (FrameBench.h). The SDK stamps each frame's first bytes with its time and number, so the page's
// count gives the frames dropped for it.
#include "../FrameBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const char kPage[] = R"(<script>
var every = 100, counts = {};
function onVideo(f) {
  if (f.buffer.byteLength != 345600) return;
  var stream = f.uid == "9001" ? 0 : 1;
  var n = counts[stream] = (counts[stream] || 0) + 1;
  if (n % every == 0) {
    var stamp = new Float64Array(f.buffer, 0, 2);
    NaBridge.log(stamp[0] + " " + n + " " + stamp[1] + " " + stream);
  }
}
function call(method, params) { NaBridge.Quenta.CallNative(method, JSON.stringify(params), null); }
function start(e, streams) {
  every = e;
  NaBridge.Quenta.RegisterCallBack(function (e) {});
  NaBridge.Quenta.RegisterVideoDataCallBack(onVideo);
  call("aiCourse/zov", { action: 1, info: JSON.stringify({ roomId: "bench", token: "t", userId: 5 }) });
  if (streams >= 2) call("aiCourse/device", { action: 1, deviceId: "0" });
}
function stop() { call("aiCourse/zov", { action: 0 }); }
</script>)";

// Frames sent back to back wait in the helper's bounded queue; the page gets the newest.
QByteArray scenario(int interval)
{
    return "{\"videoIntervalMs\":" + QByteArray::number(interval)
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
    // Back to back and paced at 1 ms, then the lesson's rates: a stamp every 5th frame of a stream, 10 s each.
    std::vector<framebench::Run> runs { { "videoIntervalMs 0", scenario(0), "100, 1", 40 },
        { "videoIntervalMs 1", scenario(1), "100, 1", 40 } };
    for (const int interval : { 66, 33 }) {
        for (const char* streams : { "5, 1", "5, 2" }) {
            const std::string name = std::to_string(1000 / interval) + " fps, " + (streams + 3) + " stream(s)";
            runs.push_back({ name, scenario(interval), streams, 0, 10, 1000.0 / interval });
        }
    }
    return framebench::report(bundle, 640 * 360 * 3 / 2, "LUMO_NIMBRA_SCENARIO", runs) ? 0 : 1;
}
