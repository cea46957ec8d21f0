// The demo school: local services for a demo run of the client, on 127.0.0.1 only.
#include "ClassroomService.h"
#include "DemoChildren.h"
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
<head><meta charset="utf-8"><title>LumoVenxo 演示学校</title>
<style>
  body { font-family: "Noto Sans CJK SC", sans-serif; background: #FFF7EF; color: #333; margin: 0; }
  header { background: #FF7400; color: white; padding: 18px 32px; }
  header h1 { margin: 0; font-size: 28px; }
  header p { margin: 4px 0 0; opacity: 0.9; }
  main { padding: 20px 32px; max-width: 760px; }
  h2 { font-size: 20px; color: #B35200; margin: 8px 0 12px; }
  #timetable { list-style: none; padding: 0; margin: 0; }
  #timetable li { display: flex; align-items: center; background: white; border-radius: 12px; margin-bottom: 12px;
    padding: 14px 18px; box-shadow: 0 2px 6px rgba(179, 82, 0, 0.15); }
  .time { font-size: 22px; font-weight: bold; color: #FF7400; width: 90px; }
  .lesson { flex: 1; }
  .lesson b { display: block; font-size: 18px; }
  .lesson span { color: #777; }
  button { border: none; border-radius: 18px; padding: 8px 20px; font-size: 15px; color: white;
    background: #FF7400; cursor: pointer; }
  button.ready { background: #3AAA55; }
  .status { background: white; border-radius: 12px; padding: 10px 18px; margin-top: 8px; color: #555; }
  .status p { margin: 6px 0; }
</style></head>
<body>
<header><h1>LumoVenxo 演示学校</h1><p>欢迎来到演示学校。今天的课程:</p></header>
<main>
<h2>今日课表</h2>
<ul id="timetable">
  <li><span class="time">09:00</span><span class="lesson"><b>英语 一对一</b><span>老师: Anna · 25 分钟</span></span>
    <button data-lesson="09:00 英语">准备上课</button></li>
  <li><span class="time">15:30</span><span class="lesson"><b>数学 一对一</b><span>老师: Li · 40 分钟</span></span>
    <button data-lesson="15:30 数学">准备上课</button></li>
</ul>
<div class="status">
  <p id="ready">准备: 还没有</p>
  <p id="load">系统负载: 等待中</p>
  <p id="marker">标记: 等待中</p>
</div>
</main>
<script>
// The page's own state: which lesson the child got ready for (the buttons); shows in the page and the title.
var ready = "";
function lessonReady(button) {
  ready = button.getAttribute("data-lesson");
  var all = document.querySelectorAll("#timetable button");
  for (var i = 0; i < all.length; ++i) {
    all[i].className = all[i] === button ? "ready" : "";
    all[i].textContent = all[i] === button ? "已准备" : "准备上课";
  }
  document.getElementById("ready").textContent = "准备: " + ready;
  if (window.showState)
    window.showState();
}
if (document.querySelectorAll) {
  var buttons = document.querySelectorAll("#timetable button");
  for (var i = 0; i < buttons.length; ++i)
    buttons[i].addEventListener("click", function (e) { lessonReady(e.currentTarget); });
}
// The client's bridge: load figures every 5 s and one marker image; both show in the page and in the title.
(function () {
  if (typeof NaBridge === "undefined")
    return;
  var load = "等待中", marker = "等待中", markerBytes = "";
  function show() {
    document.title = "LumoVenxo 演示学校 | CPU " + load + " | 标记 " + marker + (ready ? " | 准备 " + ready : "");
    if (document.getElementById) {
      document.getElementById("load").textContent = "系统负载: CPU " + load;
      document.getElementById("marker").textContent = "标记: " + marker + markerBytes;
    }
  }
  window.showState = show;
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
    // The own-line class enters the signalling endpoint below (started after the school has its port).
    SignallingEndpoint signalling;
    ClassroomService classrooms(DemoChildren::shared(),
        [&signalling](const std::string& roomId, const std::string& studentId, const std::string& nickname) {
            return signalling.roomAddress(roomId, studentId, nickname);
        });
    classrooms.registerOn(server);

    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "demo-school: cannot listen on 127.0.0.1:" << port << std::endl;
        return 1;
    }
    std::cout << "demo-school listening on http://127.0.0.1:" << port << "/" << std::endl;

    // Second argument: the signalling endpoint's port (0: any free port); it plays a short lesson in every room.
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
