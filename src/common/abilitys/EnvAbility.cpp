/*
 * Answers "getNativeEnv" by collecting client and machine values into a "data" dictionary and
 * sending it through CallJs under the method "getNativeEnvCallback". The parameters are ignored
 * and retval is left alone, so the page gets its answer only through its registered callback.
 */
#include "EnvAbility.h"

#include "CallJsContext.h"
#include "util/Config.h"
#include "util/RenderUtil.h"

#include "Util.h"

#include <cctype>
#include <cstdint>

namespace {

const char GET_NATIVE_ENV[] = "getNativeEnv";
const char GET_NATIVE_ENV_CALLBACK[] = "getNativeEnvCallback";

// The leading number of a text as atoi reads it, modulo 2^32 (only the low bits of the code are kept).
uint32_t leadingNumber(const std::string& text)
{
    // " 12beta" gives 12, "x" gives 0 and "-1" gives 4294967295. Unsigned arithmetic makes overly
    // long numbers wrap instead of overflowing.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

} // namespace

std::vector<std::string> EnvAbility::Methods()
{
    return { GET_NATIVE_ENV };
}

int EnvAbility::VersionCode(const std::string& version)
{
    // Short versions are padded, so "2.5" counts as "2.5.0"; parts after the third are ignored.
    std::vector<std::string> parts = pelto::Util::std_split(version, ".");
    while (parts.size() < 3)
        parts.push_back("0");
    // "1.2.3" gives 16777216 + 131072 + 768 = 16909056. The 64-bit operands hold the largest
    // possible sum before it is cut.
    const uint64_t code = uint64_t { leadingNumber(parts[0]) } * 16777216u
        + uint64_t { leadingNumber(parts[1]) } * 65536u + uint64_t { leadingNumber(parts[2]) } * 256u;
    // A major number of 128 sets the top bit, so the result is negative from there up to 255.
    return static_cast<int32_t>(static_cast<uint32_t>(code & 0xFFFFFFFFu));
}

bool EnvAbility::Handle(const CefString&, const CefString& method, const CefString&, CefRefPtr<CefV8Value>&)
{
    InitAbility(method.ToString());
    if (method.ToString() != GET_NATIVE_ENV)
        return false;
    const std::string version = util::getVersion();
    CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
    data->SetString("app", util::getAppParam());
    data->SetString("tn", util::getChannelID());
    data->SetString("vn", version);
    data->SetString("vc", std::to_string(VersionCode(version)));
    data->SetString("os", "mac");
    data->SetString("ovn", util::getOsVersion());
    // These keys are sent with empty text, so the page finds them present.
    for (const char* empty : { "ovc", "mod", "man", "dis", "den", "net", "svc", "svn" })
        data->SetString(empty, "");
    data->SetString("apn", "Unknown");
    data->SetString("uid", util::GetMid());
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", GET_NATIVE_ENV_CALLBACK);
    reply->SetDictionary("data", data);
    CallJs(reply);
    return true;
}
