/*
 * Serves a practice page that tries out downloads, engine, room, camera, sound and face functions
 * through NaBridge.Corvel. Each GET of /aicourse/practice/ runs html(), which makes room
 * information from the first child, a running number and a new token, and lets AiCourseLesson's
 * helper write it into the page. In the browser the answer to one step starts the next:
 * environment, two downloads, engine, room entry, then camera, sound and stickers together. A step
 * that fails therefore stops the chain there, and the page shows how far it came.
 */
#include "AiPracticePage.h"

#include "AiCourseLesson.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>

namespace {

// onAnswer() receives frames as objects and other answers as JSON text. The engine is created once
// both paths are known and its state is still the waiting one, so repeated download notices start
// no second engine. Own frames are drawn at counts 1, 11, 21 and so on. draw() reads I420: a 640 x
// 360 frame has its U plane at byte 230400 and its V plane at 230400 + 57600 = 288000, each at
// half width and height. On the 320 pixel canvas, x = 100 then reads column 200.
const char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh">
<head><meta charset="utf-8"><title>LumoVenxo AI 练习</title>
<style>
  body { font-family: "Noto Sans CJK SC", sans-serif; background: #FFF8EC; color: #333; margin: 0; }
  header { background: #F29A2E; color: white; padding: 18px 32px; }
  header h1 { margin: 0; font-size: 28px; }
  header p { margin: 4px 0 0; opacity: 0.9; }
  main { padding: 20px 32px; display: flex; gap: 24px; }
  .status { background: white; border-radius: 12px; padding: 10px 18px; color: #555; min-width: 360px;
    box-shadow: 0 2px 6px rgba(242, 154, 46, 0.2); }
  .status p { margin: 6px 0; }
  canvas { background: #222; border-radius: 12px; }
  button { border: none; border-radius: 18px; padding: 8px 20px; font-size: 15px; color: white;
    background: #F29A2E; cursor: pointer; }
</style>
<script>var roomInfo = %ROOM%;</script>
</head>
<body>
<header><h1>LumoVenxo AI 练习</h1><p>贴纸、声音和摄像头 · Corvel 能力</p></header>
<main>
<div class="status">
  <p id="version">客户端: 等待中</p>
  <p id="download">下载: 等待中</p>
  <p id="engine">引擎: 等待中</p>
  <p id="room">房间: 等待中</p>
  <p id="sound">声音: 等待中</p>
  <p id="face">人脸: 等待中</p>
  <p id="frames">画面: 0 帧</p>
  <p><button id="back">返回首页</button></p>
</div>
<canvas id="preview" width="320" height="180"></canvas>
</main>
<script>
var S = { version: "?", files: {}, engine: "等待中", room: "等待中", sound: "等待中", detect: "关", sticker: "关",
  faces: "-", frames: 0 };
var school = String(location.href).replace(/^([a-z]+:\/\/[^\/]+).*$/, "$1");
var want = {
  sticker: { url: school + "/stickers/crown.zip", localPath: "aipractice/" },
  sound: { url: school + "/aicourse/sounds/welcome-1.wav", localPath: "aipractice/" }
};
var paths = {};
function text(id, t) {
  if (document.getElementById && document.getElementById(id))
    document.getElementById(id).textContent = t;
}
function downloads() {
  var out = [];
  for (var k in want)
    out.push(k + " " + (S.files[k] === undefined ? "-" : S.files[k] + "%"));
  return out.join(" · ");
}
function show() {
  document.title = "LumoVenxo AI 练习 | 版本 " + S.version + " | 下载 " + downloads() + " | 引擎 " + S.engine
    + " | 房间 " + S.room + " | 声音 " + S.sound + " | 人脸检测 " + S.detect + " · 贴纸 " + S.sticker
    + " | 画面 " + S.frames;
  text("version", "客户端: 版本 " + S.version);
  text("download", "下载: " + downloads());
  text("engine", "引擎: " + S.engine);
  text("room", "房间: " + S.room + " (" + roomInfo.roomId + ")");
  text("sound", "声音: " + S.sound);
  text("face", "人脸: 检测 " + S.detect + " · 贴纸 " + S.sticker + " · 人数 " + S.faces);
  text("frames", "画面: " + S.frames + " 帧");
}
function call(method, params) {
  NaBridge.Corvel.callNative(method, typeof params === "string" ? params : JSON.stringify(params));
}
function keyOf(url) {
  for (var k in want)
    if (want[k].url === url)
      return k;
  return "";
}
function onDownload(m) {
  var k = keyOf(m.data.url);
  if (!k)
    return;
  if (m.data.status === 3) {
    S.files[k] = "失败 " + m.error + " ";
  } else {
    S.files[k] = m.data.percent;
    if (m.data.status === 2)
      paths[k] = m.data.path;
  }
  show();
  if (paths.sticker && paths.sound && S.engine === "等待中") {
    S.engine = "创建中";
    call("createEngine", { appType: 1, roomType: 2 });
  }
}
function onEntered() {
  S.room = "已进入";
  call("cameraCtrl", { action: "devicectrl", devicestatus: true, deviceindex: "0" });
  call("speakerCtrl", { action: "playAudioEffect", status: true, callId: 1, filePath: paths.sound });
  S.sound = "播放中";
  call("arEngineCtrl", { action: "face_detect_open", interval: 10 });
  call("arEngineCtrl", { action: "sticker", path: paths.sticker });
}
function onSpeaker(data) {
  var d = {};
  try { d = JSON.parse(data); } catch (e) { return; }
  if (d.type === "AUDIO_EFFECT_FINISHED")
    S.sound = "播放完了";
  else if (d.type === "PLAY_AUDIO_EFFECT" && d.data && d.data.error)
    S.sound = "失败 " + d.data.error;
}
function onFace(d) {
  if (d.action === "face_detect_open")
    S.detect = d.flag === 0 ? "开" : "失败 " + d.msg;
  else if (d.action === "sticker")
    S.sticker = d.flag === 0 ? "皇冠" : "失败 " + d.msg;
  else if (d.action === "face_count_data") {
    // The counts of the last samples: show the latest.
    var counts = [];
    try { counts = JSON.parse(d.msg); } catch (e) {}
    if (counts.length)
      S.faces = counts[counts.length - 1];
  }
}
function draw(frame) {
  if (!document.getElementById)
    return;
  var canvas = document.getElementById("preview");
  if (!canvas || !canvas.getContext)
    return;
  var ctx = canvas.getContext("2d"), w = frame.width, h = frame.height, b = new Uint8Array(frame.data);
  var img = ctx.createImageData(canvas.width, canvas.height), sx = w / canvas.width, sy = h / canvas.height;
  for (var y = 0; y < canvas.height; y++) {
    for (var x = 0; x < canvas.width; x++) {
      var px = Math.floor(x * sx), py = Math.floor(y * sy);
      var Y = b[py * w + px] - 16, U = b[w * h + (py >> 1) * (w >> 1) + (px >> 1)] - 128;
      var V = b[w * h + (w >> 1) * (h >> 1) + (py >> 1) * (w >> 1) + (px >> 1)] - 128, o = (y * canvas.width + x) * 4;
      img.data[o] = 1.164 * Y + 1.596 * V;
      img.data[o + 1] = 1.164 * Y - 0.392 * U - 0.813 * V;
      img.data[o + 2] = 1.164 * Y + 2.017 * U;
      img.data[o + 3] = 255;
    }
  }
  ctx.putImageData(img, 0, 0);
}
function onAnswer(t) {
  if (typeof t !== "string") {
    if (t.method === "videoDataCallback" && t.uid === String(roomInfo.userId)) {
      S.frames++;
      if (S.frames % 10 === 1) {
        draw(t);
        show();
      }
    }
    return;
  }
  var m = {};
  try { m = JSON.parse(t); } catch (e) { return; }
  if (m.method === "getNativeEnvCallback") {
    S.version = m.data.vn;
    call("downLoad", { data: [want.sticker, want.sound] });
  } else if (m.method === "downLoad") {
    onDownload(m);
  } else if (m.method === "createEngineCallback") {
    S.engine = "已创建";
    S.room = "进入中";
    call("setAccessToken", { roomId: roomInfo.roomId, userId: String(roomInfo.userId), token: roomInfo.token });
    call("initClassroom", { roomId: roomInfo.roomId });
    call("startClassroom", { roomId: roomInfo.roomId });
  } else if (m.method === "classroomStateCallback") {
    if (m.data === "ENTER_ROOM_SUCCESS" && S.room !== "已进入")
      onEntered();
    else if (m.data.indexOf("FAIL") >= 0 || m.data.indexOf("ERROR") >= 0)
      S.room = "失败 " + m.data;
  } else if (m.method === "speakerCtrlResponseCallback") {
    onSpeaker(m.data);
  } else if (m.method === "arEngineEvent") {
    onFace(m.data);
  }
  show();
}
// Back to the timetable: camera off, the room left and the engine gone first.
function back() {
  if (S.engine === "已创建") {
    if (S.room === "已进入")
      call("cameraCtrl", { action: "devicectrl", devicestatus: false, deviceindex: "0" });
    call("exitClassroom", "{}");
    call("destroyEngine", "{}");
    S.engine = "已结束";
    S.room = "已离开";
    show();
  }
  NaBridge.cmd("newTab", NaBridge.cmd("homeUrl"));
}
if (document.getElementById && document.getElementById("back"))
  document.getElementById("back").addEventListener("click", function () {
    if (typeof NaBridge !== "undefined" && NaBridge.Corvel)
      back();
  });
(function () {
  if (typeof NaBridge === "undefined" || !NaBridge.Corvel) {
    S.version = "请在 LumoVenxo 客户端中打开";
    show();
    return;
  }
  NaBridge.Corvel.callNative("reg", onAnswer);
  call("getNativeEnv", "{}");
  show();
})();
</script>
</body>
</html>
)HTML";

} // namespace

// Holds the children by reference, so they must outlive this object.
AiPracticePage::AiPracticePage(const DemoChildren& children)
    : m_children(children)
{ }

// Needs no address from the request, unlike the lesson page: the script cuts the school's address
// out of location.href and builds its download addresses from that.
std::string AiPracticePage::html()
{
    const DemoChildren::Child& child = m_children.first();
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> info(cJSON_CreateObject(), &cJSON_Delete);
    // The prefix keeps these rooms apart from the lesson's, which count separately: "practice-1"
    // and "ai-1" can exist side by side.
    cJSON_AddStringToObject(info.get(), "roomId", ("practice-" + std::to_string(++m_rooms)).c_str());
    // Sent as a number, while the script turns it back into text to compare it with a frame's uid.
    // An id with leading zeros such as "007" thus becomes "7" and has to be known by that form.
    cJSON_AddNumberToObject(info.get(), "userId", std::atoi(child.studentId.c_str()));
    cJSON_AddStringToObject(info.get(), "token", AiCourseLesson::freshToken().c_str());
    // The returned string is complete before info is freed at the end of the scope. The page text
    // must keep its room mark, or withRoom() throws.
    return AiCourseLesson::withRoom(kPage, info.get());
}

// The handler captures this, so the page object has to stay alive while the server runs.
void AiPracticePage::registerOn(httplib::Server& server)
{
    // The pattern has to match the whole path, so this route and the lesson's "/aicourse/" do not
    // catch each other's requests.
    server.Get("/aicourse/practice/", [this](const httplib::Request&, httplib::Response& res) {
        // Without this a reload could show an old page with a room and token that were handed out
        // before.
        res.set_header("Cache-Control", "no-store");
        // The Chinese text reaches the browser as the bytes compiled in, so this source must stay
        // saved as UTF-8 to fit the charset.
        res.set_content(html(), "text/html; charset=utf-8");
    });
}
