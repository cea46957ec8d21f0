#include "AiCourseLesson.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

const char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh">
<head><meta charset="utf-8"><title>LumoVenxo AI 课堂</title>
<style>
  body { font-family: "Noto Sans CJK SC", sans-serif; background: #F2F8FF; color: #333; margin: 0; }
  header { background: #2F7DE1; color: white; padding: 18px 32px; }
  header h1 { margin: 0; font-size: 28px; }
  header p { margin: 4px 0 0; opacity: 0.9; }
  main { padding: 20px 32px; max-width: 760px; }
  .status { background: white; border-radius: 12px; padding: 10px 18px; margin-top: 8px; color: #555;
    box-shadow: 0 2px 6px rgba(47, 125, 225, 0.15); }
  .status p { margin: 6px 0; }
  #chat { list-style: none; padding: 0; }
  #chat li { background: white; border-radius: 12px; margin: 8px 0; padding: 10px 16px; }
  #chat li.me { background: #E3F7E8; margin-left: 80px; }
</style>
<script>var roomInfo = %ROOM%;</script>
</head>
<body>
<header><h1>LumoVenxo AI 课堂</h1><p>数苹果 · AI 老师</p></header>
<main>
<div class="status">
  <p id="room">房间: 准备中</p>
  <p id="online">在线: 还没有人</p>
  <p id="devices">设备: 等待中</p>
  <p id="answers">回复老师: 0</p>
</div>
<ul id="chat"></ul>
</main>
<script>
var S = { room: "准备中", online: [], cameras: 0, camera: "关", mic: "关", messages: 0, replies: 0, acks: 0 };
function text(id, t) {
  if (document.getElementById && document.getElementById(id))
    document.getElementById(id).textContent = t;
}
function chat(line, mine) {
  if (!document.createElement || !document.getElementById)
    return;
  var li = document.createElement("li");
  li.textContent = line;
  if (mine)
    li.className = "me";
  document.getElementById("chat").appendChild(li);
}
function show() {
  var devices = "摄像头 " + S.cameras + " 个 · 摄像头" + S.camera + " · 麦克风" + S.mic;
  document.title = "LumoVenxo AI 课堂 | 房间 " + S.room + " | 在线 " + (S.online.join(",") || "-") + " | " + devices
    + " | 老师消息 " + S.messages + " | 回复 " + S.acks + "/" + S.replies;
  text("room", "房间: " + S.room + " (" + roomInfo.roomId + ")");
  text("online", "在线: " + (S.online.length ? S.online.join(", ") : "还没有人"));
  text("devices", "设备: " + devices);
  text("answers", "回复老师: " + S.replies + " 条, 已确认 " + S.acks + " 条");
}
function call(method, params, callback) {
  NaBridge.Quenta.CallNative(method, JSON.stringify(params), callback || null);
}
function leave() {
  if (S.room !== "已进入")
    return;
  call("aiCourse/zov", { action: 0 });
  S.room = "已离开";
  show();
}
function onSignal(message) {
  var m = {};
  try { m = JSON.parse(message); } catch (e) { return; }
  if (m.msgid === "203" && m.msg) {
    var at = S.online.indexOf(m.userid);
    if (m.msg.msgtype === "2" && at < 0)
      S.online.push(m.userid);
    if (m.msg.msgtype === "3" && at >= 0) {
      S.online.splice(at, 1);
      chat("老师 " + m.userid + " 下课了。", false);
      leave();
    }
  } else if (m.text) {
    S.messages++;
    chat("老师: " + m.text, false);
    var reply = "收到: " + m.text;
    S.replies++;
    call("aiCourse/signal", { action: 1, message: JSON.stringify({ msgid: "208", text: reply }) });
    chat("我: " + reply, true);
  }
  show();
}
function onEvent(e) {
  if (e.method !== "aiCourse/signal")
    return;
  if (e.action === 1)
    onSignal(e.message);
  else if (e.action === 3) {
    S.acks++;
    show();
  }
}
function onDevices(list) {
  var d = {};
  try { d = JSON.parse(list); } catch (e) {}
  var cameras = d.camera || [];
  S.cameras = cameras.length;
  show();
  if (cameras.length)
    call("aiCourse/device", { action: 1, deviceId: cameras[0].deviceindex }, function (ok) { S.camera = ok ? "开" : "失败"; show(); });
  call("aiCourse/device", { action: 2, deviceId: "0" }, function (ok) { S.mic = ok ? "开" : "失败"; show(); });
}
function onEntered(ok) {
  if (S.room === "已离开")
    return;
  S.room = ok ? "已进入" : "进入失败";
  show();
  if (ok)
    call("aiCourse/device", { action: 0 }, onDevices);
}
(function () {
  if (typeof NaBridge === "undefined" || !NaBridge.Quenta) {
    S.room = "请在 LumoVenxo 客户端中打开";
    show();
    return;
  }
  NaBridge.Quenta.RegisterCallBack(onEvent);
  S.room = "进入中";
  call("aiCourse/zov", { action: 1, info: JSON.stringify(roomInfo) }, onEntered);
  show();
})();
</script>
</body>
</html>
)HTML";

std::string freshToken()
{
    std::random_device random;
    char text[33];
    for (int i = 0; i < 4; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", random());
    return text;
}

} // namespace

AiCourseLesson::AiCourseLesson(const DemoChildren& children)
    : m_children(children)
{ }

std::string AiCourseLesson::html()
{
    const DemoChildren::Child& child = m_children.first();
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> info(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddStringToObject(info.get(), "appId", "lumovenxo-demo");
    cJSON_AddNumberToObject(info.get(), "userId", std::atoi(child.studentId.c_str()));
    cJSON_AddStringToObject(info.get(), "clientId", "demo-school");
    cJSON_AddStringToObject(info.get(), "roomId", ("ai-" + std::to_string(++m_rooms)).c_str());
    cJSON_AddStringToObject(info.get(), "token", freshToken().c_str());
    cJSON_AddNumberToObject(info.get(), "role", 2);
    cJSON_AddStringToObject(info.get(), "host", "127.0.0.1");
    char* json = cJSON_PrintUnformatted(info.get());
    std::string page = kPage;
    const std::string mark = "%ROOM%";
    page.replace(page.find(mark), mark.size(), json);
    cJSON_free(json);
    return page;
}

void AiCourseLesson::registerOn(httplib::Server& server)
{
    server.Get("/aicourse/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(html(), "text/html; charset=utf-8");
    });
}
