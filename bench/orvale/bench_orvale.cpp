// Frames per second and latency of 320x240 I420 frames from our classroom SDK's callback into a web classroom
// page's video function (the real helper, on the script host or in WebKit), beside the raw limit of copying the
// same 115,200 bytes (FrameBench.h).
#include "../FrameBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const char kPage[] = R"(<script>
var core = -1, n = 0;
function onCore(e, t) {
  var type = "";
  try { type = JSON.parse(t).type; } catch (x) {}
  if (type == "CORE_INIT_SUCCESS") Orvale.startRoom(core, "{}");
}
function onVideo(type, second, buffer, size, w, h, last) {
  if (type != "CAPTURE_VIDEO_REMOTE_DATA" || buffer.byteLength != 115200) return;
  if (++n % 100 == 0) {
    var stamp = new Float64Array(buffer, 0, 2);
    NaBridge.log(stamp[0] + " " + n + " " + stamp[1]);
  }
}
function start() {
  core = NaBridge.cmd("makeCoreId");
  Orvale.registerCoreCommonCallBack(core, onCore);
  Orvale.registerVideoDataCallBack(core, onVideo);
  Orvale.initCore(core, 1, "{}");
}
function stop() { Orvale.stopRoom(core); Orvale.destroyCore(core); }
</script>)";

QByteArray scenario(const char* interval)
{
    return QByteArray("{\"frameIntervalMs\":") + interval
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
    // Back to back (the page's limit; frames queue up for the renderer thread), then paced at 1 ms.
    return framebench::report(bundle, 115200, "LUMO_ORVALE_SCENARIO",
               { { "frameIntervalMs 0", scenario("0") }, { "frameIntervalMs 1", scenario("1") } }, 60)
        ? 0
        : 1;
}
