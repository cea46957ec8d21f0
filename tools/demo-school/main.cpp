// The demo school: local services for a demo run of the client, on 127.0.0.1 only.
#include "SignallingEndpoint.h"
#include "SilentDetectionService.h"
#include "SkinService.h"
#include "UpdateService.h"

#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

httplib::Server* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

const char* kStartPage = R"HTML(<!DOCTYPE html>
<html lang="zh">
<head><meta charset="utf-8"><title>LumoVenxo 演示学校</title></head>
<body style="font-family: sans-serif; background: #FFF7EF; color: #333;">
<h1 style="color: #FF7400;">LumoVenxo 演示学校</h1>
<p>欢迎来到演示学校。今天的课程:</p>
<ul id="timetable">
  <li>09:00 英语 一对一 (老师: Anna)</li>
  <li>15:30 数学 一对一 (老师: Li)</li>
</ul>
<p id="load">系统负载: 等待中</p>
<p id="marker">标记: 等待中</p>
<script>
// The client's bridge: load figures every 5 s and one marker image; both show in the page and in the title.
(function () {
  if (typeof NaBridge === "undefined")
    return;
  var load = "等待中", marker = "等待中", markerBytes = "";
  function show() {
    document.title = "LumoVenxo 演示学校 | CPU " + load + " | 标记 " + marker;
    if (document.getElementById) {
      document.getElementById("load").textContent = "系统负载: CPU " + load;
      document.getElementById("marker").textContent = "标记: " + marker + markerBytes;
    }
  }
  NaBridge.LumoVx.CallLumoRegisterCallBack("systemInfoCallBack", function (name, text) {
    try {
      var d = JSON.parse(text).data;
      load = d.cpu_device_usage + " 内存 " + d.device_memory_usage;
    } catch (e) {
      load = "?";
    }
    show();
  });
  NaBridge.LumoVx.CallLumoRegisterCallBack("imageDataCallBack", function (name, buffer, bytes, w, h) {
    marker = w + "x" + h;
    markerBytes = " (" + buffer.byteLength + " 字节)";
    show();
  });
  NaBridge.LumoVx.CallLumoNative("makeMarker", "");
})();
</script>
</body>
</html>
)HTML";

} // namespace

int main(int argc, char** argv)
{
    int port = 18080;
    if (argc > 1)
        port = std::atoi(argv[1]);

    httplib::Server server;
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kStartPage, "text/html; charset=utf-8");
    });
    server.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    SilentDetectionService silentDetection;
    silentDetection.registerOn(server);
    UpdateService updates(UpdateService::settingsFromEnvironment());
    updates.registerOn(server);
    SkinService skins(SkinService::settingsFromEnvironment());
    skins.registerOn(server);

    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "demo-school: cannot listen on 127.0.0.1:" << port << std::endl;
        return 1;
    }
    std::cout << "demo-school listening on http://127.0.0.1:" << port << "/" << std::endl;

    // Second argument: the signalling endpoint's port (0: any free port); it plays a short lesson in every room.
    SignallingEndpoint signalling;
    if (argc > 2) {
        if (!signalling.start(static_cast<unsigned short>(std::atoi(argv[2])))) {
            std::cerr << "demo-school: cannot listen for signalling on 127.0.0.1:" << argv[2] << std::endl;
            return 1;
        }
        signalling.setLessonScript(true, 3000);
        std::cout << "demo-school signalling on parlix://127.0.0.1:" << signalling.port() << "/" << std::endl;
    }
    server.listen_after_bind();
    signalling.stop();
    return 0;
}
