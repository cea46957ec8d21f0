/*
 * Serves one self-contained page, held in the program as a string, that shows a question with
 * three answer buttons inside a container's frame. The server keeps no lesson state: question and
 * answer live in the page's script and travel by postMessage between page and container.
 */
#include "CoursewareService.h"

#include <httplib.h>

namespace {

// The script accepts a status only from its parent window. Text that doesn't parse or lacks a
// numeric page and a string question is ignored, leaving the old question up; a good one also
// clears the previous answer. \"ready\" is sent last, once the listener exists, so a status sent
// in response isn't missed. Answers are JSON text nested in JSON text: choosing cow on page 2
// sends a content whose data is {\"page\":2,\"answer\":\"cow\"} as a string, so a reader must
// parse twice. Opened outside a frame, the page works but sends nothing.
const char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh">
<head><meta charset="utf-8"><title>互动课件 | 等待老师</title>
<style>
  body { margin: 0; font-family: sans-serif; background: #FFF6E5; color: #433798; text-align: center; }
  h1 { margin: 36px 0 8px; font-size: 30px; }
  #question { font-size: 22px; min-height: 32px; margin: 12px; }
  .choices { margin-top: 24px; }
  .choices button { font-size: 40px; width: 130px; height: 130px; color: #433798; margin: 0 14px; border-radius: 24px;
    border: 4px solid #FFB54D; background: white; cursor: pointer; }
  .choices button.chosen { border-color: #3AAA55; background: #E8F8EC; }
  .choices small { font-size: 16px; }
  #state { margin-top: 22px; font-size: 16px; color: #777; }
</style></head>
<body>
<h1>互动课件: 农场里的动物</h1>
<p id="question">等待老师…</p>
<div class="choices">
  <button data-answer="cat">猫<br><small>cat</small></button><button data-answer="cow">牛<br><small>cow</small></button><button
    data-answer="pig">猪<br><small>pig</small></button>
</div>
<p id="state">课件已打开</p>
<script>
var state = { page: 0, question: "等待老师", answer: "" };
function show() {
  document.getElementById("question").textContent = state.question;
  document.getElementById("state").textContent = state.answer ? "你的回答: " + state.answer : "课件已打开";
  document.title = "互动课件 | " + (state.page ? "第 " + state.page + " 题" : "等待老师")
    + (state.answer ? " | 回答 " + state.answer : "");
  var all = document.querySelectorAll(".choices button");
  for (var i = 0; i < all.length; ++i)
    all[i].className = all[i].getAttribute("data-answer") === state.answer ? "chosen" : "";
}
function toContainer(message) {
  if (window.parent !== window)
    window.parent.postMessage(message, "*");
}
window.addEventListener("message", function (event) {
  if (event.source !== window.parent || !event.data || event.data.type !== "status")
    return;
  // The teacher's status: its "data" is the JSON text of {page, question}.
  var status = event.data.status;
  var data = status && typeof status.data === "string" ? status.data : "";
  try {
    var value = JSON.parse(data);
    if (value && typeof value.page === "number" && typeof value.question === "string") {
      state.page = value.page;
      state.question = value.question;
      state.answer = "";
      show();
    }
  } catch (e) {
  }
});
var buttons = document.querySelectorAll(".choices button");
for (var i = 0; i < buttons.length; ++i) {
  buttons[i].addEventListener("click", function (e) {
    state.answer = e.currentTarget.getAttribute("data-answer");
    show();
    toContainer({ type: "data", content: JSON.stringify({ msgtype: "answer",
      data: JSON.stringify({ page: state.page, answer: state.answer }) }) });
  });
}
show();
toContainer({ type: "ready" });
</script>
</body>
</html>
)HTML";

} // namespace

std::string CoursewareService::pageHtml()
{
    return kPage;
}

void CoursewareService::registerOn(httplib::Server& server)
{
    // The charset is stated because the page holds Chinese text as UTF-8.
    server.Get("/courseware/",
        [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html; charset=utf-8"); });
}
