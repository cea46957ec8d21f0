/*
 * Stores the script function for classApi, takes classApi calls as JSON text and answers which
 * features are supported. A call is narrowed step by step, from text to JSON object to action to
 * data, and ends in a util::sc event; it does not invoke the stored function.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "util/Config.h"
#include "util/RenderUtil.h"

#include "LocLog.h"
#include "Util.h"

#include "include/cef_parser.h"

// classApi and the feature query.

namespace {

// Checks the type before reading, so a missing key, a number or a null dictionary gives an empty
// text. A classId of 12 without quotes therefore reads as empty.
std::string textMember(CefRefPtr<CefDictionaryValue> dictionary, const char* key)
{
    return dictionary && dictionary->GetType(key) == VTYPE_STRING ? dictionary->GetString(key).ToString()
                                                                   : std::string();
}

} // namespace

bool MyV8Handler::onClassApiSetCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty()) {
        pelto::Util::error("onClassApiSetCallback args_count < 1  %d", static_cast<int>(arguments.size()));
        return false;
    }
    // A later function replaces the earlier one; a value that is not a function leaves the earlier
    // one in place.
    if (arguments[0] && arguments[0]->IsFunction())
        classApiFunction_ = arguments[0];
    else
        util::sc("onClassApiSetCallback_fail", " !arguments[1]->IsFunction()");
    return false;
}

bool MyV8Handler::onClassApiCall(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty()) {
        pelto::Util::error("onClassApiCall args_count < 1  %d", static_cast<int>(arguments.size()));
        return false;
    }
    // A trailing comma is accepted, so {"action":"enterClass",} still parses.
    CefRefPtr<CefValue> root = CefParseJSON(stringArgument(arguments, 0), JSON_PARSER_ALLOW_TRAILING_COMMAS);
    // Broken JSON gives a null root, and valid JSON such as an array or a bare number is no
    // dictionary; both must be stopped before GetDictionary is used.
    if (!root || root->GetType() != VTYPE_DICTIONARY) {
        pelto::LocLog::Info("onClassApiCall: not a JSON object, dropped");
        return false;
    }
    CefRefPtr<CefDictionaryValue> call = root->GetDictionary();
    // Any other action, or one that is not a string, is ignored without a log entry.
    if (textMember(call, "action") != "enterClass")
        return false;
    // A missing or wrongly typed data member becomes an empty dictionary, so the event below is
    // still sent, with an empty class id.
    CefRefPtr<CefDictionaryValue> data
        = call->GetType("data") == VTYPE_DICTIONARY ? call->GetDictionary("data") : CefDictionaryValue::Create();
    // The student id, parent id and token are read but go nowhere; the token is never logged.
    util::sc("render_classApi_call", textMember(data, "classId"));
    return false;
}

bool MyV8Handler::onIsSupportFeatureCall(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString&)
{
    // This path leaves retval untouched, unlike an unknown feature, which gets an explicit false.
    if (arguments.empty()) {
        pelto::Util::log("onCallIsSupportFeature args_count < 1 %d", static_cast<int>(arguments.size()));
        return true;
    }
    // False is the answer for all that is not recognised, including a value that is no string.
    // Names match exactly, so "ar" is not "AR".
    bool answer = false;
    if (arguments[0] && arguments[0]->IsString()) {
        const std::string feature = arguments[0]->GetStringValue().ToString();
        if (feature == "openClassV2_1V1")
            answer = true;
        else if (feature == "AR")
            answer = util::IsEnableAR();
    }
    retval = CefV8Value::CreateBool(answer);
    return true;
}
