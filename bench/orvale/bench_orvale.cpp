// Frames per second, latency and CPU of 320x240 I420 frames from our classroom SDK's callback into a web classroom
// page's video function (the real helper, on the script host and in WebKit), back to back and at the lesson's rates
// of 15 and 30 frames a second with one to three streams (the teacher, the own camera's preview, the settings
// preview), beside the raw limit of copying the same 115,200 bytes (FrameBench.h).
#include "../FrameBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const char kPage[] = R"(<script>
var core = -1, every = 100, streams = 1, counts = {};
var kinds = ["CAPTURE_VIDEO_REMOTE_DATA", "CAPTURE_VIDEO_PREVIEW_DATA", "CAPTURE_VIDEO_SETTING_DATA"];
function onCore(e, t) {
  var type = "";
  try { type = JSON.parse(t).type; } catch (x) {}
  if (type != "CORE_INIT_SUCCESS") return;
  Orvale.startRoom(core, "{}");
  if (streams >= 2) Orvale.setCameraCtrl(core, '{"action":"devicectrl","devicestatus":true}');
  if (streams >= 3) Orvale.setCameraCtrl(core, '{"action":"devicectrl","devicestatus":true,"setting":true}');
}
function onVideo(type, second, buffer, size, w, h, last) {
  var stream = kinds.indexOf(type);
  if (stream < 0 || buffer.byteLength != 115200) return;
  var n = counts[stream] = (counts[stream] || 0) + 1;
  if (n % every == 0) {
    var stamp = new Float64Array(buffer, 0, 2);
    NaBridge.log(stamp[0] + " " + n + " " + stamp[1] + " " + stream);
  }
}
function start(e, s) {
  every = e; streams = s;
  core = NaBridge.cmd("makeCoreId");
  Orvale.registerCoreCommonCallBack(core, onCore);
  Orvale.registerVideoDataCallBack(core, onVideo);
  Orvale.initCore(core, 1, "{}");
}
function stop() { Orvale.stopRoom(core); Orvale.destroyCore(core); }
</script>)";

QByteArray scenario(int interval)
{
    return "{\"frameIntervalMs\":" + QByteArray::number(interval)
        + ",\"staticPicture\":true,\"stampFrames\":true,\"teacherJoinMs\":0}";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    framebench::Bundle bundle;
    if (!bundle.prepare(root.path(), "orvale_mac_framework", kPage))
        return 1;
    // Back to back (the page's limit; frames queue up for the renderer thread) and paced at 1 ms, then the lesson's
    // rates: a stamp every 5th frame of a stream, 10 s each.
    std::vector<framebench::Run> runs { { "frameIntervalMs 0", scenario(0), "100, 1", 60 },
        { "frameIntervalMs 1", scenario(1), "100, 1", 60 } };
    for (const int interval : { 66, 33 }) {
        for (const char* streams : { "5, 1", "5, 2", "5, 3" }) {
            const std::string name = std::to_string(1000 / interval) + " fps, " + (streams + 3) + " stream(s)";
            runs.push_back({ name, scenario(interval), streams, 0, 10, 1000.0 / interval });
        }
    }
    return framebench::report(bundle, 115200, "LUMO_ORVALE_SCENARIO", runs) ? 0 : 1;
}
