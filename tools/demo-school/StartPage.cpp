/*
 * Puts together the school's two HTML pages and remembers whether the road the start page takes by
 * itself has been used. startHtml writes the child, the class ids and the pending road into a
 * script in the head, and the script of the body works from those variables. Opening the road's
 * class, or serving its page, sets m_roadTaken, and from then on a newly built start page carries
 * an empty road. The flag is set from several handlers and from classOpened, and nothing sets it
 * back.
 */
#include "StartPage.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>

namespace {

// Shared by both pages: startHtml joins it in directly, webClassHtml puts it in place of %STYLE%.
const char kStyle[] = R"HTML(<style>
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
    background: #FF7400; cursor: pointer; margin-left: 8px; }
  button.taken { background: #3AAA55; }
  .status { background: white; border-radius: 12px; padding: 10px 18px; margin-top: 8px; color: #555; }
  .status p { margin: 6px 0; }
</style>)HTML";

const char kStartBody[] = R"HTML(<body>
<header><h1>LumoVenxo 演示学校</h1><p id="hello">正在登录…</p></header>
<main>
<h2>今日课表</h2>
<ul id="timetable">
  <li><span class="time">09:00</span><span class="lesson"><b>英语 一对一</b><span>老师: Anna · 25 分钟 · 自有线路</span></span>
    <button data-road="native">进入课堂 (native class)</button></li>
  <li><span class="time">10:30</span><span class="lesson"><b>阅读 网页课堂</b><span>老师: Mia · 30 分钟</span></span>
    <button data-road="web">进入网页课堂 (web class)</button></li>
  <li><span class="time">15:30</span><span class="lesson"><b>数学 一对一</b><span>老师: Li · 40 分钟 · 合作线路</span></span>
    <button data-road="vendor">进入课堂 (vendor line)</button></li>
  <li><span class="time">17:00</span><span class="lesson"><b>数学 AI 课堂</b><span>AI 老师 · 15 分钟 · 实时房间</span></span>
    <button data-road="aicourse">进入 AI 课堂 (AI course)</button></li>
  <li><span class="time">17:30</span><span class="lesson"><b>英语 互动课件</b><span>老师: Anna · 25 分钟 · 自有线路</span></span>
    <button data-road="courseware">进入课堂 (courseware)</button></li>
  <li><span class="time">18:00</span><span class="lesson"><b>AI 练习</b><span>贴纸 · 声音 · 摄像头</span></span>
    <button data-road="aipractice">进入 AI 练习 (AI practice)</button></li>
</ul>
<div class="status">
  <p id="signin">登录: 等待中</p>
  <p id="road">课堂: 还没有进入</p>
  <p id="load">系统负载: 等待中</p>
  <p id="marker">标记: 等待中</p>
</div>
</main>
<script>
var state = { name: "", version: "", road: "", load: "等待中", marker: "等待中", markerBytes: "" };
function text(id, t) {
  if (document.getElementById && document.getElementById(id))
    document.getElementById(id).textContent = t;
}
function show() {
  var title = "LumoVenxo 演示学校";
  if (state.name) title += " | " + state.name;
  if (state.version) title += " | 版本 " + state.version;
  if (state.road) title += " | 进入 " + state.road;
  title += " | CPU " + state.load + " | 标记 " + state.marker;
  document.title = title;
  text("hello", state.name ? "你好, " + state.name + "! 欢迎来到演示学校。" : "正在登录…");
  text("signin", state.name ? "登录: " + state.name + " (学生 " + child.studentId + ") · 客户端 " + state.version
                            : "登录: 等待中");
  text("road", state.road ? "课堂: 正在进入 " + state.road : "课堂: 还没有进入");
  text("load", "系统负载: CPU " + state.load);
  text("marker", "标记: " + state.marker + state.markerBytes);
}
function takeRoad(road) {
  if (typeof NaBridge === "undefined" || state.road)
    return;
  state.road = road;
  if (document.querySelectorAll) {
    var all = document.querySelectorAll("#timetable button");
    for (var i = 0; i < all.length; ++i)
      all[i].className = all[i].getAttribute("data-road") === road ? "taken" : "";
  }
  show();
  if (road === "web" || road === "aicourse" || road === "aipractice") {
    var home = NaBridge.cmd("homeUrl") || location.href;
    var base = home.replace(/\/[^\/]*$/, "");
    var pages = { web: "/webclass?classId=" + classes.web, aicourse: "/aicourse/?classId=" + classes.aicourse,
      aipractice: "/aicourse/practice/?classId=" + classes.aicourse };
    var page = pages[road];
    var classId = road === "web" ? classes.web : classes.aicourse;
    NaBridge.cmd("enterWebClass", base + page, road, classId, child.studentId, child.authorization, child.parentId,
      child.userToken);
  } else {
    // The vendor's line is the class type "dby"; any other type enters on the own line.
    NaBridge.openClassV2(road === "vendor" ? "dby" : "1v1", classes[road], "{}");
  }
}
if (document.querySelectorAll) {
  var buttons = document.querySelectorAll("#timetable button");
  for (var i = 0; i < buttons.length; ++i)
    buttons[i].addEventListener("click", function (e) { takeRoad(e.currentTarget.getAttribute("data-road")); });
}
(function () {
  if (typeof NaBridge === "undefined") {
    text("signin", "登录: 请在 LumoVenxo 客户端中打开");
    return;
  }
  // Sign in: the sign-in cookies of the school's demo child; the authorization is kept a week.
  NaBridge.setCookie("studentId", child.studentId);
  NaBridge.setCookie("userName", child.userName);
  NaBridge.setCookie("Authorization", '"' + child.authorization + '"', 7);
  NaBridge.setCookie("parentId", child.parentId);
  NaBridge.setCookie("userToken", child.userToken, 7);
  NaBridge.onLoginSuccess();
  state.version = NaBridge.getVersion();
  NaBridge.getCookie(function (cookies) {
    state.name = cookies.userName || "?";
    show();
    if (enterRoad)
      setTimeout(function () { takeRoad(enterRoad); }, enterDelayMs);
  });
  NaBridge.LumoVx.CallLumoRegisterCallBack("systemInfoCallBack", function (name, json) {
    try {
      var d = JSON.parse(json).data;
      state.load = d.cpu_device_usage + " 内存 " + d.device_memory_usage;
    } catch (e) {
      state.load = "?";
    }
    show();
  });
  NaBridge.LumoVx.CallLumoRegisterCallBack("imageDataCallBack", function (name, buffer, bytes, w, h) {
    state.marker = w + "x" + h;
    state.markerBytes = " (" + buffer.byteLength + " 字节)";
    show();
  });
  NaBridge.LumoVx.CallLumoNative("makeMarker", "");
  show();
})();
</script>
<script src="/homework.js"></script>
</body>
</html>
)HTML";

// %STYLE% and %LESSON% are filled in by webClassHtml; the class id comes from the page's own
// address. The script registers both callbacks before initCore, so that the answer to it finds
// them in place. CORE_INIT_SUCCESS then starts the room, "web-90" for class 90. Every remote frame
// is counted, but only the 1st, 4th, 7th and so on are drawn, which spares two of three redraws.
// Going back stops the room before destroying the core, and sets core to -1 so that a second click
// does not stop it again.
const char kWebClassPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh">
<head><meta charset="utf-8"><title>LumoVenxo 网页课堂</title>
%STYLE%</head>
<body>
<header><h1>LumoVenxo 网页课堂</h1><p>%LESSON%</p></header>
<main>
<h2 id="classId">课堂</h2>
<div class="status">
  <p>老师马上就到。这里是学校的网页课堂。</p>
  <p id="who">学生: 等待中</p>
  <p id="room">课堂引擎: 准备中</p>
  <p id="frames">老师画面: 还没有</p>
</div>
<canvas id="teacher" width="320" height="240" style="background:#222;border-radius:12px;margin-top:12px"></canvas>
<p><button id="back">返回首页</button></p>
</main>
<script>
var classId = (/[?&]classId=([^&#]*)/.exec(location.href) || [])[1] || "?";
var who = "";
// The classroom SDK in the page: one core, its room state and the teacher's frames.
var core = -1, room = "准备中", frames = 0, frameSize = "";
function show() {
  document.title = "LumoVenxo 网页课堂 | 课堂 " + classId + (who ? " | " + who : "") + " | 房间 " + room
    + " | 老师画面 " + frames + " 帧" + (frameSize ? " " + frameSize : "");
  if (document.getElementById) {
    document.getElementById("classId").textContent = "课堂 " + classId;
    document.getElementById("who").textContent = "学生: " + (who || "等待中");
    document.getElementById("room").textContent = "课堂引擎: " + room;
    document.getElementById("frames").textContent = "老师画面: " + frames + " 帧" + (frameSize ? " · " + frameSize : "");
  }
}
function onCore(error, text) {
  var type = "";
  try { type = JSON.parse(text).type || ""; } catch (e) {}
  if (type == "CORE_INIT_SUCCESS") {
    room = "进入中";
    Orvale.startRoom(core, JSON.stringify({ room: "web-" + classId }));
  } else if (type == "ENTER_ROOM_SUCCESS") {
    room = "已进入";
  } else if (type == "EXIT_ROOM_SUCCESS") {
    room = "已离开";
  } else if (type) {
    room = type;
  }
  show();
}
// The luma plane of an I420 frame as a grey picture.
function draw(buffer, width, height) {
  var canvas = document.getElementById && document.getElementById("teacher");
  if (!canvas || !canvas.getContext)
    return;
  var ctx = canvas.getContext("2d"), image = ctx.createImageData(width, height);
  var y = new Uint8Array(buffer, 0, width * height), px = image.data;
  for (var i = 0, j = 0; i < width * height; i++, j += 4) {
    px[j] = px[j + 1] = px[j + 2] = y[i];
    px[j + 3] = 255;
  }
  ctx.putImageData(image, 0, 0);
}
function onVideo(type, second, buffer, size, width, height, last) {
  if (type != "CAPTURE_VIDEO_REMOTE_DATA")
    return;
  frames++;
  frameSize = width + "x" + height;
  if (frames % 3 == 1) {
    draw(buffer, width, height);
    show();
  }
}
function startClass() {
  if (typeof Orvale === "undefined" || typeof NaBridge === "undefined")
    return;
  core = NaBridge.cmd("makeCoreId");
  Orvale.registerCoreCommonCallBack(core, onCore);
  Orvale.registerVideoDataCallBack(core, onVideo);
  Orvale.initCore(core, 1, "{}");
  room = "启动中";
}
function back() {
  if (core >= 0) {
    Orvale.stopRoom(core);
    Orvale.destroyCore(core);
    core = -1;
  }
  if (typeof NaBridge !== "undefined")
    NaBridge.cmd("newTab", NaBridge.cmd("homeUrl"));
}
if (document.getElementById && document.getElementById("back"))
  document.getElementById("back").addEventListener("click", back);
if (typeof NaBridge !== "undefined")
  NaBridge.getCookie(function (c) { who = c.userName || ""; show(); });
startClass();
show();
</script>
</body>
</html>
)HTML";

// Replaces the first occurrence only, and returns the text unchanged when the mark is missing. The
// text is taken by value, so calls can be nested and the page constants stay as they are.
std::string replaced(std::string text, const std::string& mark, const std::string& with)
{
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
    return text;
}

} // namespace

// Keeps a reference to children, which must outlive this page. The road goes into a script literal
// as it is, so pass a result of enterRoadFromEnvironment or one of its words.
StartPage::StartPage(const DemoChildren& children, std::string enterRoad, int enterDelayMs)
    : m_children(children)
    , m_enterRoad(std::move(enterRoad))
    , m_enterDelayMs(enterDelayMs)
{ }

std::string StartPage::enterRoadFromEnvironment()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the empty text in that case.
    const char* road = std::getenv("DEMO_ENTER");
    const std::string text = road ? road : "";
    // The comparison is exact, so "Web" or "web " gives no road. A new road has to be added here,
    // to the script's classes or pages, and to the place that marks it taken.
    return text == "web" || text == "native" || text == "vendor" || text == "aicourse" || text == "aipractice"
            || text == "courseware"
        ? text
        : std::string();
}

// Built anew for each request, because the pending road can change between two loads of the page.
std::string StartPage::startHtml() const
{
    const DemoChildren::Child& child = m_children.first();
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> values(cJSON_CreateObject(), &cJSON_Delete);
    // cJSON adds the quotes and escapes, so a name with a quote mark in it still gives a valid
    // script literal.
    cJSON_AddStringToObject(values.get(), "studentId", child.studentId.c_str());
    cJSON_AddStringToObject(values.get(), "userName", child.userName.c_str());
    cJSON_AddStringToObject(values.get(), "parentId", child.parentId.c_str());
    cJSON_AddStringToObject(values.get(), "authorization", child.authorization.c_str());
    cJSON_AddStringToObject(values.get(), "userToken", child.userToken.c_str());
    char* json = cJSON_PrintUnformatted(values.get());
    // Defines the variables the body's script uses. With the road "vendor" still pending it ends
    // in var enterRoad = "vendor"; and, by default, var enterDelayMs = 3000; and classes.vendor is
    // "89".
    std::string script = std::string("<script>var child = ") + json + ";\nvar classes = { native: \"" + kOwnLineClass
        + "\", vendor: \"" + kVendorLineClass + "\", web: \"" + kWebClass + "\", aicourse: \"" + kAiCourseClass
        + "\", courseware: \"" + kCoursewareClass + "\" };\nvar enterRoad = \"" + pendingRoad()
        + "\";\nvar enterDelayMs = " + std::to_string(m_enterDelayMs) + ";</script>\n";
    // The text belongs to cJSON's allocator, so it is released with cJSON_free, and only after
    // script has copied it.
    cJSON_free(json);
    // The head comes first, so the variables exist by the time the script at the end of the body
    // runs. The leading std::string is needed because two character arrays cannot be added.
    return std::string(
               "<!DOCTYPE html>\n<html lang=\"zh\">\n<head><meta charset=\"utf-8\"><title>LumoVenxo 演示学校</title>\n")
        + kStyle + script + "</head>\n" + kStartBody;
}

// classId chooses only the lesson line. The ids 88, 89, 87 and 91 have their own; 90, an unknown
// id and an empty one all show the reading lesson.
std::string StartPage::webClassHtml(const std::string& classId) const
{
    // Each class of the timetable has its lesson here too: compatible mode goes on with it in this classroom.
    const char* lesson = classId == kOwnLineClass ? "英语 一对一 · 老师: Anna"
        : classId == kVendorLineClass             ? "数学 一对一 · 老师: Li"
        : classId == kCoursewareClass             ? "英语 互动课件 · 老师: Anna"
        : classId == kAiCourseClass               ? "数学 AI 课堂 · AI 老师"
                                                  : "阅读 · 老师: Mia";
    // The style goes in first, then the lesson; each mark stands once in the page, which is all
    // that replaced handles.
    return replaced(replaced(kWebClassPage, "%STYLE%", kStyle), "%LESSON%", lesson);
}

// Marks the road taken only when the opened class is the one that road leads to: with "vendor"
// pending, opening 89 counts and opening 88 does not. It reads m_enterRoad, which stays as
// constructed, and writes an atomic flag, so no lock is needed.
void StartPage::classOpened(const std::string& classId)
{
    // The web and AI roads, and no road at all, give an empty string here, which matches no class
    // of the timetable; registerOn marks those roads when their pages are requested.
    const char* roadClass = m_enterRoad == "native" ? kOwnLineClass
        : m_enterRoad == "vendor"                   ? kVendorLineClass
        : m_enterRoad == "courseware"               ? kCoursewareClass
                                                    : "";
    if (classId == roadClass)
        m_roadTaken = true;
}

// An empty result makes the page's test of enterRoad fail, so no timer is started and only the
// buttons remain.
std::string StartPage::pendingRoad() const
{
    return m_roadTaken ? std::string() : m_enterRoad;
}

// The handlers keep this, so the page must outlive the server's use of them. The server holds one
// post-routing handler, so setting another one later would replace this one and the AI roads would
// no longer be marked as taken.
void StartPage::registerOn(httplib::Server& server)
{
    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        // The page carries the pending road. A cached copy would still name a road already taken
        // and send the child back into the class on return.
        res.set_header("Cache-Control", "no-store");
        res.set_content(startHtml(), "text/html; charset=utf-8");
    });
    server.Get("/webclass", [this](const httplib::Request& req, httplib::Response& res) {
        // Only the web road is used up here; another road that shows this page in compatible mode
        // leaves its flag to classOpened.
        if (m_enterRoad == "web")
            m_roadTaken = true;
        // A request without classId gives an empty string and so the reading lesson.
        res.set_content(webClassHtml(req.get_param_value("classId")), "text/html; charset=utf-8");
    });
    // The AI pages come from services of their own: once one of them was served its road is taken too, so that their
    // way back stays on the timetable.
    server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        // req.path has no query, so "/aicourse/?classId=91" matches, while other files below
        // /aicourse/ do not count as entering.
        if ((m_enterRoad == "aicourse" && req.path == "/aicourse/")
            || (m_enterRoad == "aipractice" && req.path == "/aicourse/practice/"))
            m_roadTaken = true;
    });
}
