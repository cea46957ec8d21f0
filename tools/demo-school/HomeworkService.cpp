/*
 * Builds the homework archive once and serves it under the MD5 of its own bytes, together with a
 * script for the start page. The script gets the same digest put in, so the address it asks for
 * matches the registered route. In the page it asks for a local folder first and starts a download
 * only when there is none.
 */
#include "HomeworkService.h"

#include "HomeworkArchive.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>

namespace {

// Gives two lower-case digits for each byte, so the 16 bytes of an MD5 become 32 characters. The
// padding keeps leading zeros: 0x0a becomes "0a", not "a".
std::string md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two digits and the terminating null.
    char two[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// Runs after the start page's own script: adds a status line and the homework part of the title.
const char kScript[] = R"JS((function () {
  var homework = { text: "作业: 等待中", title: "作业 等待中" };
  var status = document.querySelector ? document.querySelector(".status") : null;
  if (status && document.createElement) {
    var p = document.createElement("p");
    p.id = "homework";
    status.appendChild(p);
  }
  var pageShow = show;
  show = function () {
    pageShow();
    document.title += " | " + homework.title;
    text("homework", homework.text);
  };
  function set(t, title) {
    homework.text = t;
    homework.title = title;
    show();
  }
  if (typeof __bridge === "undefined" || !__bridge.HomeWorkManager) {
    set("作业: 请在 LumoVenxo 客户端中打开", "作业 无");
    return;
  }
  var md5 = "%MD5%";
  var url = location.protocol + "//" + location.host + "/homework/" + md5 + ".zip";
  var manager = new __bridge.HomeWorkManager();
  function ready(folder) {
    set("作业: 已准备好 " + folder + "/story.html", "作业 " + folder);
  }
  manager.on("progress", function (e) { set("作业: 下载中 " + e.precent + "%", "作业 " + e.precent + "%"); });
  manager.on("extract", function (e) { ready(NaBridge.getHomeworkState(e.md5, url)); });
  manager.on("failed", function () { set("作业: 下载失败", "作业 失败"); });
  var folder = NaBridge.getHomeworkState(md5, url);
  if (folder)
    ready(folder);
  else
    manager.download(md5, url);
})();
)JS";

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// m_archive has to stay declared before m_digest, which is computed from it.
HomeworkService::HomeworkService()
    : m_archive(HomeworkArchive::demo())
    , m_digest(md5Hex(m_archive))
{ }

std::string HomeworkService::script() const
{
    std::string s = kScript;
    const std::string mark = "%MD5%";
    // Fills in the first mark. The script text must keep one, as replace throws when find returns
    // npos.
    s.replace(s.find(mark), mark.size(), m_digest);
    return s;
}

void HomeworkService::registerOn(httplib::Server& server)
{
    server.Get("/homework.js", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(script(), "application/javascript; charset=utf-8");
    });
    // The route holds the digest of the moment of registration; the archive has to stay unchanged
    // from then on.
    server.Get("/homework/" + m_digest + ".zip",
        [this](const httplib::Request&, httplib::Response& res) { res.set_content(m_archive, "application/zip"); });
}
