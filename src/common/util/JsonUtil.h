#pragma once

#include "LocLog.h"
#include "include/cef_parser.h"
#include "include/cef_values.h"

#include <string>

// JSON texts to and from the engine's dictionaries, and typed reads with a default.
namespace util {
namespace json {

inline bool IsValid(const CefRefPtr<CefValue>& value)
{
    return value && value->IsValid();
}
inline bool IsValid(const CefRefPtr<CefDictionaryValue>& value)
{
    return value && value->IsValid();
}
inline bool IsValid(const CefRefPtr<CefListValue>& value)
{
    return value && value->IsValid();
}

inline bool GetDictionaryVarString(const std::string& text, CefRefPtr<CefDictionaryValue>& dict)
{
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!IsValid(value)) {
        pelto::LocLog::Error("%s : invalid json. | %s", "GetDictionaryVarString", text.c_str());
        return false;
    }
    CefRefPtr<CefDictionaryValue> root = value->GetType() == VTYPE_DICTIONARY ? value->GetDictionary() : nullptr;
    if (!IsValid(root)) {
        pelto::LocLog::Error("%s : invalid dict. | %s", "GetDictionaryVarString", text.c_str());
        return false;
    }
    dict = root;
    return true;
}

inline bool GetValueImpl(const CefRefPtr<CefValue>& value, CefString& out)
{
    if (value->GetType() != VTYPE_STRING)
        return false;
    out = value->GetString();
    return true;
}
inline bool GetValueImpl(const CefRefPtr<CefValue>& value, int& out)
{
    if (value->GetType() != VTYPE_INT)
        return false;
    out = value->GetInt();
    return true;
}
inline bool GetValueImpl(const CefRefPtr<CefValue>& value, CefRefPtr<CefListValue>& out)
{
    if (value->GetType() != VTYPE_LIST)
        return false;
    out = value->GetList();
    return true;
}

template <typename T> T GetValue(const CefRefPtr<CefValue>& value, const T& fallback)
{
    T out;
    if (IsValid(value) && GetValueImpl(value, out))
        return out;
    return fallback;
}

template <typename T> T GetDictValue(const CefRefPtr<CefDictionaryValue>& dict, const CefString& key, const T& fallback)
{
    if (IsValid(dict) && dict->HasKey(key))
        return GetValue<T>(dict->GetValue(key), fallback);
    return fallback;
}

inline std::string DictToString(const CefRefPtr<CefDictionaryValue>& dict)
{
    CefRefPtr<CefValue> value = CefValue::Create();
    value->SetDictionary(dict);
    return CefWriteJSON(value, JSON_WRITER_DEFAULT).ToString();
}

// Writes U+2028 and U+2029 as escapes, so that a JSON text can stand inside a script.
inline std::string EscapeLineSeparators(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size()
            && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// A JSON value's text written again by the engine's writer, ready to stand as an expression in a script; false
// when text is not one JSON value.
inline bool Reserialize(const std::string& text, std::string& out)
{
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!IsValid(value))
        return false;
    const CefString written = CefWriteJSON(value, JSON_WRITER_DEFAULT);
    if (written.empty())
        return false;
    out = EscapeLineSeparators(written.ToString());
    return true;
}

} // namespace json
} // namespace util
