/*
 * Serves a self-contained classroom page in which the C++ side fills just two marks, the room
 * information and the base address of the sounds. Each GET of /aicourse/ runs html(), which takes
 * the first child, counts up a room, draws a token and writes both values into the page as JSON
 * that the script reads as plain JavaScript. After that the page drives itself through NaBridge.
 * The static helpers keep no state and serve the practice page too. The room counter is the one
 * thing that changes between requests, and it is atomic because the server answers on several
 * threads.
 */
#include "AiCourseLesson.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

// The script registers its callbacks before it asks to enter the room, so events find their
// handlers in place, and it opens the devices once entry has succeeded. In leave(), open starts at
// 2 and each closing answer takes one off; at 0 the room is left. A 3 second timer does the same
// if an answer stays out, and the left flag keeps it to one exit. Calls that arrive meanwhile wait
// in afterLeave. Teacher frames are drawn at counts 1, 4, 7 and so on, one in three, to spare the
// page work.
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
  #camera { width: 320px; height: 180px; margin: 12px 0 0 12px; border-radius: 12px; background: #DDE8F5; }
  button { border: none; border-radius: 18px; padding: 8px 20px; font-size: 15px; color: white;
    background: #2F7DE1; cursor: pointer; }
</style>
<script>var roomInfo = %ROOM%;</script>
<script>
// Sounds and frames: the welcome group on entering, "well done" when the teacher praises, background music, and
// the counts of the frames that reach the page (the teacher's picture drawn small from its luma plane).
var soundBase = %SOUNDS%;
var M = { video: 0, preview: 0, audio: 0, volume: 0, music: "关", groups: 0 };
function mediaText() {
  return "画面 " + M.video + " · 预览 " + M.preview + " · 声音 " + M.audio + " · 音效组 " + M.groups + " · 音乐 "
    + M.music;
}
function playGroup(gid, names) {
  if (!soundBase)
    return;
  var urls = names.map(function (n) { return soundBase + n + ".wav"; });
  call("aiCourse/remixPlay", { action: 0, gid: gid, medias: JSON.stringify(urls) });
  M.groups++;
}
function drawTeacher(f) {
  var canvas = document.getElementById && document.getElementById("teacher");
  if (!canvas || !canvas.getContext || typeof Uint8Array === "undefined")
    return;
  var ctx = canvas.getContext("2d"), w = canvas.width, h = canvas.height;
  var img = ctx.createImageData(w, h), y = new Uint8Array(f.buffer), sx = f.width / w, sy = f.height / h;
  for (var r = 0; r < h; r++)
    for (var c = 0; c < w; c++) {
      var v = y[Math.floor(r * sy) * f.width + Math.floor(c * sx)], o = 4 * (r * w + c);
      img.data[o] = v; img.data[o + 1] = v; img.data[o + 2] = v; img.data[o + 3] = 255;
    }
  ctx.putImageData(img, 0, 0);
}
function onVideo(f) {
  if (f.streamId.indexOf("_preview") > 0) {
    M.preview++;
    paintPreview(f);
  } else if (++M.video % 3 === 1) {
    drawTeacher(f);
  }
}
function onAudio(a) { M.audio++; M.volume = a.volum; }
function mediaRegister() {
  NaBridge.Quenta.RegisterVideoDataCallBack(onVideo);
  NaBridge.Quenta.RegisterAudioDataCallBack(onAudio);
  setInterval(function () { show(); }, 1000);
}
function mediaEntered() {
  if (!soundBase)
    return;
  playGroup(1, ["welcome-1", "welcome-2", "welcome-3"]);
  call("aiCourse/remixPlay", { action: 2, event: 1, url: soundBase + "background.wav" });
  M.music = "准备中";
}
function mediaTeacherSaid(line) {
  if (/well done/i.test(line))
    playGroup(2, ["welldone-1", "welldone-2"]);
}
function mediaLeave() {
  call("aiCourse/remixPlay", { action: 2, event: 4 });
}
function mediaEvent(e) {
  var m = e.message || {};
  if (m.progress)
    M.music = "播放中 " + m.progress.time.toFixed(1) + "/" + m.progress.duration.toFixed(0) + " 秒";
  else
    M.music = { 1: "播放中", 2: "暂停", 3: "播放中", 4: "已停", 6: "播放中" }[m.status] || M.music;
  show();
}
</script>
<script>
// The face side: the lesson's sticker package at entry, the face count, a crown for 5 s when the teacher asks for a
// sticker, and (where the page can draw) the own camera's processed frames.
var F = { faces: "-", sticker: "无", image: null };
function faceText() { return "人脸 " + F.faces + " · 贴纸 " + F.sticker; }
function prepareFace() {
  var sticker = location.href.replace(/\/aicourse\/.*$/, "/stickers/crown.zip");
  call("aiCourse/config", { magicFace: JSON.stringify({ resUrl: sticker }) });
}
function countFaces() { call("aiCourse/magicFace", { action: 1, interval: 5 }); }
function faceTeacherSaid(line) {
  if (!/sticker|贴纸/i.test(line))
    return;
  call("aiCourse/magicFace", { action: 3, time: 5 });
  F.sticker = "皇冠 5 秒";
  setTimeout(function () { F.sticker = "无"; show(); }, 5000);
}
function onFace(e) {
  if (e.action !== 0)
    return;
  try { F.faces = JSON.parse(e.message).faceInCamera; } catch (x) {}
  show();
}
function paintPreview(f) {
  var canvas = document.getElementById && document.getElementById("camera");
  if (!canvas || !canvas.getContext || typeof Uint8Array === "undefined")
    return;
  var w = f.width, h = f.height, ctx = canvas.getContext("2d");
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  if (!F.image || F.image.width !== w || F.image.height !== h)
    F.image = ctx.createImageData(w, h);
  // I420 to RGB (BT.601).
  var src = new Uint8Array(f.buffer), out = F.image.data, u0 = w * h, v0 = u0 + (w >> 1) * (h >> 1);
  for (var y = 0; y < h; y++)
    for (var x = 0; x < w; x++) {
      var c = (y >> 1) * (w >> 1) + (x >> 1), l = 1.164 * (src[y * w + x] - 16);
      var cu = src[u0 + c] - 128, cv = src[v0 + c] - 128, o = (y * w + x) * 4;
      out[o] = l + 1.596 * cv;
      out[o + 1] = l - 0.392 * cu - 0.813 * cv;
      out[o + 2] = l + 2.017 * cu;
      out[o + 3] = 255;
    }
  ctx.putImageData(F.image, 0, 0);
}
</script>
</head>
<body>
<header><h1>LumoVenxo AI 课堂</h1><p>数苹果 · AI 老师</p></header>
<main>
<div class="status">
  <p id="room">房间: 准备中</p>
  <p id="online">在线: 还没有人</p>
  <p id="devices">设备: 等待中</p>
  <p id="answers">回复老师: 0</p>
  <p id="media">媒体: 等待中</p>
</div>
<canvas id="teacher" width="320" height="180" style="margin-top: 12px; border-radius: 12px; background: #222"></canvas><canvas id="camera" width="640" height="360"></canvas>
<p id="face">人脸: - · 贴纸: 无</p>
<p><button id="back">返回首页</button></p>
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
    + " | 老师消息 " + S.messages + " | 回复 " + S.acks + "/" + S.replies + " | " + mediaText() + " | " + faceText();
  text("face", faceText());
  text("media", "媒体: " + mediaText());
  text("room", "房间: " + S.room + " (" + roomInfo.roomId + ")");
  text("online", "在线: " + (S.online.length ? S.online.join(", ") : "还没有人"));
  text("devices", "设备: " + devices);
  text("answers", "回复老师: " + S.replies + " 条, 已确认 " + S.acks + " 条");
}
function call(method, params, callback) {
  NaBridge.Quenta.CallNative(method, JSON.stringify(params), callback || null);
}
// Leaving: camera and microphone go off first, then the room is left; then() follows once it is.
var afterLeave = [];
function leave(then) {
  if (then)
    afterLeave.push(then);
  if (S.room === "离开中")
    return;
  var done = function () {
    var all = afterLeave;
    afterLeave = [];
    all.forEach(function (f) { f(); });
  };
  if (S.room !== "已进入") {
    if (then)
      S.room = "已离开";
    return done();
  }
  S.room = "离开中";
  mediaLeave();
  var open = 2, left = false;
  function exitRoom() {
    if (left)
      return;
    left = true;
    call("aiCourse/zov", { action: 0 });
    S.room = "已离开";
    show();
    done();
  }
  function closed(key) {
    return function (ok) {
      S[key] = ok ? "关" : "关闭失败";
      show();
      if (--open === 0)
        exitRoom();
    };
  }
  call("aiCourse/device", { action: 3 }, closed("camera"));
  call("aiCourse/device", { action: 4 }, closed("mic"));
  setTimeout(exitRoom, 3000);
  show();
}
// Back to the timetable once the room is left.
function back() {
  leave(function () { NaBridge.cmd("newTab", NaBridge.cmd("homeUrl")); });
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
    mediaTeacherSaid(m.text);
    faceTeacherSaid(m.text);
    var reply = "收到: " + m.text;
    S.replies++;
    call("aiCourse/signal", { action: 1, message: JSON.stringify({ msgid: "208", text: reply }) });
    chat("我: " + reply, true);
  }
  show();
}
function onEvent(e) {
  if (e.method === "aiCourse/magicFace")
    return onFace(e);
  if (e.method === "aiCourse/remixPlayBackground")
    return mediaEvent(e);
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
  if (ok) {
    mediaEntered();
    countFaces();
    call("aiCourse/device", { action: 0 }, onDevices);
  }
}
if (document.getElementById && document.getElementById("back"))
  document.getElementById("back").addEventListener("click", function () {
    if (typeof NaBridge !== "undefined")
      back();
  });
(function () {
  if (typeof NaBridge === "undefined" || !NaBridge.Quenta) {
    S.room = "请在 LumoVenxo 客户端中打开";
    show();
    return;
  }
  NaBridge.Quenta.RegisterCallBack(onEvent);
  mediaRegister();
  prepareFace();
  S.room = "进入中";
  call("aiCourse/zov", { action: 1, info: JSON.stringify(roomInfo) }, onEntered);
  show();
})();
</script>
</body>
</html>
)HTML";

} // namespace

// Joins four 32-bit random values as text. The buffer holds 4 x 8 digits and the closing null, 33
// characters in all.
std::string AiCourseLesson::freshToken()
{
    std::random_device random;
    char text[33];
    // Writes at offsets 0, 8, 16 and 24, each time over the null left by the round before. The
    // zero padding is needed: 0x1a2b must become "00001a2b", since a shorter text would leave its
    // null in the middle and cut the token there. The size 9 counts eight digits and the null.
    for (int i = 0; i < 4; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", random());
    return text;
}

// The page must contain the mark: without it find() returns npos and replace() throws
// std::out_of_range. Only the first mark is replaced. The caller keeps ownership of info, which is
// printed and not changed.
std::string AiCourseLesson::withRoom(const char* page, cJSON* info)
{
    char* json = cJSON_PrintUnformatted(info);
    // Works on a copy, as the page text is a constant shared by all requests.
    std::string out = page;
    const std::string mark = "%ROOM%";
    // JSON text is also a valid JavaScript expression, so it goes in without quotes and roomInfo
    // becomes an object straight away.
    out.replace(out.find(mark), mark.size(), json);
    // cJSON allocated the text, so it goes back through cJSON_free; replace() has copied it by
    // now.
    cJSON_free(json);
    return out;
}

// Keeps a reference, not a copy, so the children object must outlive the lesson.
AiCourseLesson::AiCourseLesson(const DemoChildren& children)
    : m_children(children)
{ }

// Builds the room information as a cJSON tree, writes it into the page and then fills the sounds
// mark in the result. A call uses up a room number even if nobody opens the page.
std::string AiCourseLesson::html(const std::string& soundsBase)
{
    const DemoChildren::Child& child = m_children.first();
    // The deleter frees the whole tree with the items added below, also when a string operation
    // throws.
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> info(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddStringToObject(info.get(), "appId", "lumovenxo-demo");
    // The id goes out as a JSON number, so it has to be decimal digits within the range of int.
    // atoi turns "0042" into 42 and text without leading digits into 0.
    cJSON_AddNumberToObject(info.get(), "userId", std::atoi(child.studentId.c_str()));
    cJSON_AddStringToObject(info.get(), "clientId", "demo-school");
    // The increment returns this call's own value, so two requests at once get different rooms,
    // such as "ai-1" and "ai-2". Counting starts again with a new object. cJSON copies the text,
    // which lets the temporary string die at the end of the statement.
    cJSON_AddStringToObject(info.get(), "roomId", ("ai-" + std::to_string(++m_rooms)).c_str());
    cJSON_AddStringToObject(info.get(), "token", freshToken().c_str());
    cJSON_AddNumberToObject(info.get(), "role", 2);
    cJSON_AddStringToObject(info.get(), "host", "127.0.0.1");
    std::string page = withRoom(kPage, info.get());
    // Printing the address as a JSON string adds the quotes and escapes that the script needs. An
    // empty base becomes "", which counts as false in JavaScript, so playGroup() and
    // mediaEntered() return early. Otherwise the script appends a name and ".wav" directly, so the
    // base must end in a slash.
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> sounds(cJSON_CreateString(soundsBase.c_str()), &cJSON_Delete);
    char* json = cJSON_PrintUnformatted(sounds.get());
    const std::string soundsMark = "%SOUNDS%";
    // The mark is searched in the page as it is now, because the room text put in before has
    // shifted the positions.
    page.replace(page.find(soundsMark), soundsMark.size(), json);
    cJSON_free(json);
    return page;
}

// The handler holds this, so the lesson must live as long as the server can call it. The Host
// header includes a port other than the default, so a page asked for on port 8080 fetches its
// sounds from port 8080 as well.
void AiCourseLesson::registerOn(httplib::Server& server)
{
    server.Get("/aicourse/", [this](const httplib::Request& req, httplib::Response& res) {
        // Every answer carries its own room and token; a cached copy would bring used ones back.
        res.set_header("Cache-Control", "no-store");
        // The lesson's sounds come from this school, at the address the page itself was asked for.
        res.set_content(
            html("http://" + req.get_header_value("Host") + "/aicourse/sounds/"), "text/html; charset=utf-8");
    });
}
