/*
 * Runs the command named by the first script argument. Depending on the name it stores state,
 * fills retval, sends a message to the browser process, starts a download, or runs script in one
 * of the two courseware frames, g_dwcframe and g_dwcframe_bz. Page text enters such a script only
 * as a quoted literal or as JSON that was parsed and written again. Commands that fill retval
 * return true; the others, failed and unknown ones included, return false.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/Config.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "DownloadManager.h"
#include "LocLog.h"
#include "Util.h"

#include <cstdint>
#include <map>
#include <string>

// The cmd function of NaBridge.

namespace {

// Counts per renderer process, so ids from two processes can be equal. Being unsigned it wraps to
// 0 after 4294967295.
uint32_t g_coreIdCounter = 0;

// The text as the content of a quoted script literal: it can never end the literal.
std::string literal(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Works in one pass, so an added backslash is never escaped again: it's becomes it\'s, and
        // a lone backslash becomes two. Escaping the backslash matters as much as the quotes,
        // since a trailing one would otherwise swallow the closing quote.
        switch (c) {
        case '\\':
        case '\'':
        case '"':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.push_back(c);
        }
    }
    // Must come after the loop, which would double the backslashes of any escape added earlier.
    return util::json::EscapeLineSeparators(out);
}

// The page names the target: a relative one lies below the download folder, an absolute one is taken only
// inside it; a path with a ".." part is refused (empty).
std::string downloadTarget(const std::string& url, const std::string& target)
{
    // The empty test comes first because front() on an empty string is undefined. An empty target
    // counts as relative.
    if (target.empty() || target.front() != '/')
        return getUrlpath(url, target);
    // The closing slash keeps sibling folders out: with a download path of /d, the target /d/a.zip
    // is accepted but /data/a.zip is not.
    const std::string folder = util::getDownloadPath() + "/";
    if (target.compare(0, folder.size(), folder) != 0)
        return std::string();
    // With the folder cut off, /d/a.zip becomes a.zip and takes the same route as a relative
    // target.
    return getUrlpath(url, target.substr(folder.size()));
}

void download(const std::string& url, const std::string& target)
{
    const std::string path = downloadTarget(url, target);
    // A refused target reports the same event as a failed transfer, and nothing is started.
    if (path.empty()) {
        util::sc("downloader", "fail");
        return;
    }
    // The callbacks capture nothing, so they can run after this function has returned.
    pelto::DownloadManager::getInstance()->download(
        url, path, [] { util::sc("downloader", "suc"); }, [](int) { util::sc("downloader", "fail"); },
        [](double, double) { return true; }, 0);
}

void run(const CefRefPtr<CefFrame>& frame, const std::string& script)
{
    if (frame)
        frame->ExecuteJavaScript(script, "", 0);
}

// Runs head + the JSON texts (joined by ",") + ")" in the frame; a text that is not JSON runs nothing.
void runWithJson(const CefRefPtr<CefFrame>& frame, const char* head, std::initializer_list<std::string> texts)
{
    // The frame is null until the courseware frame is known; the command is then dropped before
    // its arguments are looked at.
    if (!frame)
        return;
    std::string script = head;
    bool first = true;
    for (const std::string& text : texts) {
        std::string json;
        // Parsing and writing the text again means that only a JSON value can reach the script,
        // not further statements. One bad text stops the whole call: for "retrieveStatus(" with
        // {"a":1} and 2 the result is retrieveStatus({"a":1},2), apart from spacing, while a bad
        // second text runs nothing.
        if (!util::json::Reserialize(text, json)) {
            pelto::Util::error("cmd %s: argument is not JSON, nothing run", head);
            return;
        }
        if (!first)
            script += ",";
        script += json;
        first = false;
    }
    script += ")";
    run(frame, script);
}

} // namespace

bool MyV8Handler::onCallCmd(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString&)
{
    const std::string name = stringArgument(arguments, 0);
    util::sc("render_onCallCmd", name);
    // Index 0 holds the command name, so a command's own arguments start at 1.
    auto sv = [&](size_t i) { return stringArgument(arguments, i); };

    // These names are accepted and logged but have no effect.
    if (name == "crash" || name == "crash_flash" || name == "cancelMute")
        return false;
    if (name == "setRoomId") {
        util::setRoomId(sv(1));
    } else if (name == "setClassId") {
        util::setClassId(getStringFromCefValue(argumentAt(arguments, 1)));
    } else if (name == "setCallback") {
        const std::string callbackName = sv(1);
        util::sc("bridge_setCallback", callbackName);
        CefRefPtr<CefV8Value> function = argumentAt(arguments, 2);
        // The function is kept with context_, which is needed to call it later. Setting the same
        // name again replaces the earlier entry; a value that is no function leaves it alone.
        if (function->IsFunction())
            g_jsCallbackMap[callbackName] = { context_, function };
    } else if (name == "openDynamicSlide") {
        if (!g_dwcframe) {
            util::sc("bridge_ppt_cmd_openDynamicSlide", "none");
            return false;
        }
        // With the arguments a, b and c the call reads
        // openDynamicSlide('a','b',2,true,'1v1',['c']). Errors thrown in the frame are caught
        // there and reported through the sc function of NaBridge, so that object must exist in the
        // frame as well.
        const std::string script = "try{jsInterface.openDynamicSlide('" + literal(sv(1)) + "','" + literal(sv(2))
            + "',2,true,'1v1',['" + literal(sv(3)) + "'])}catch(e){NaBridge.sc('js_dcw_error',e)}";
        util::sc("bridge_ppt_cmd_openDynamicSlide", script);
        run(g_dwcframe, script);
    } else if (name == "statusSet") {
        pelto::Util::log("cmd statusSet %s", sv(1).c_str());
        runWithJson(g_dwcframe, "jsInterface.statusSet(", { sv(1) });
    } else if (name == "retrieveStatus") {
        pelto::Util::log("cmd retrieveStatus %s", sv(1).c_str());
        util::sc("bridge_ppt_cmd_retrieveStatus", "");
        runWithJson(g_dwcframe, "jsInterface.retrieveStatus(", { sv(1) });
    } else if (name == "broadcastEvent") {
        util::sc("bridge_ppt_cmd_broadcastEvent", "");
        runWithJson(g_dwcframe, "jsInterface.broadcastEvent(", { sv(1) });
    } else if (name == "makeCoreId") {
        // Hands out the current value and then counts up, so the first id is 0.
        retval = CefV8Value::CreateUInt(g_coreIdCounter++);
        return true;
    } else if (name == "dby") {
        retval = CefV8Value::CreateString(util::dbytype());
        return true;
    } else if (name == "makeGUID") {
        retval = CefV8Value::CreateString(pelto::Util::makeGUID());
        return true;
    } else if (name == "homeUrl") {
        retval = CefV8Value::CreateString(util::getUrl());
        return true;
    } else if (name == "newTab") {
        if (arguments.size() < 2) {
            util::sc("newTab_fail", "no url");
            return false;
        }
        util::sc("bridge_new_tab", sv(1));
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_NEW_TAB);
        message->GetArgumentList()->SetString(0, sv(1));
        sendToBrowser(browser_, message);
    } else if (name == "enterWebClass") {
        // Six means the command name plus five values; the last two values are optional.
        if (arguments.size() < 6) {
            util::sc("enterWebClass_fail", "param loss");
            return false;
        }
        util::sc("bridge_enter_web_class:", sv(1));
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_ENTER_WEB_CLASS);
        // Script argument i goes to slot i - 1, and the message always has seven texts. With six
        // arguments, slots 0 to 4 are filled from script and slots 5 and 6 are empty.
        for (size_t i = 1; i <= 7; ++i)
            message->GetArgumentList()->SetString(i - 1, i < arguments.size() ? sv(i) : std::string());
        sendToBrowser(browser_, message);
    } else if (name == "scEvent") {
        std::map<std::string, std::string> properties;
        CefRefPtr<CefV8Value> object = argumentAt(arguments, 2);
        std::vector<CefString> keys;
        // Without an object the event is still sent, with no properties.
        if (object->IsObject() && object->GetKeys(keys)) {
            for (const CefString& key : keys) {
                CefRefPtr<CefV8Value> value = object->GetValue(key);
                // A value that is not a string keeps its key but gets an empty text; numbers are
                // not converted.
                properties[key.ToString()]
                    = value && value->IsString() ? value->GetStringValue().ToString() : std::string();
            }
        }
        util::scMap(sv(1), properties);
    } else if (name == "openBZDynamicSlide") {
        if (!g_dwcframe_bz) {
            util::sc("bridge_ppt_cmd_openDynamicSlide_bz", "none");
            return false;
        }
        // The literal stands in double quotes here and in single quotes for openDynamicSlide;
        // literal() escapes both kinds.
        const std::string script = "loadDWC(\"" + literal(sv(1)) + "\")";
        util::sc("bridge_ppt_cmd_openDynamicSlide_bz", script);
        run(g_dwcframe_bz, script);
    } else if (name == "bzdcStatus") {
        pelto::Util::log("cmd bzdcStatus %s", sv(1).c_str());
        util::sc("bridge_ppt_cmd_bzdcStatus", "");
        // Both texts must be valid JSON, or the frame is not called.
        runWithJson(g_dwcframe_bz, "retrieveStatus(", { sv(1), sv(2) });
    } else if (name == "bzdcCallback") {
        pelto::Util::log("cmd bzdcCallback %s", sv(1).c_str());
        util::sc("bridge_ppt_cmd_bzdcCallback", "");
        runWithJson(g_dwcframe_bz, "retrieveCallback(", { sv(1), sv(2) });
    } else if (name == "download") {
        download(sv(1), sv(2));
    }
    return false;
}
