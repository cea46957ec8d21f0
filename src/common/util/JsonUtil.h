#pragma once

#include "LocLog.h"
#include "include/cef_parser.h"
#include "include/cef_values.h"

#include <cctype>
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

// Whether a member's name marks a secret: it holds "token", "auth" or "password" in any letter case.
inline bool IsSecretName(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("token") != std::string::npos || name.find("auth") != std::string::npos
        || name.find("password") != std::string::npos;
}

// Replaces the value of every member whose name marks a secret with "***", at any depth.
inline void MaskSecretMembers(CefRefPtr<CefDictionaryValue> dict)
{
    CefDictionaryValue::KeyList keys;
    if (!dict || !dict->GetKeys(keys))
        return;
    for (const CefString& key : keys) {
        if (IsSecretName(key.ToString())) {
            dict->SetString(key, "***");
        } else if (dict->GetType(key) == VTYPE_DICTIONARY) {
            CefRefPtr<CefDictionaryValue> inner = dict->GetDictionary(key);
            MaskSecretMembers(inner);
            dict->SetDictionary(key, inner);
        } else if (dict->GetType(key) == VTYPE_LIST) {
            CefRefPtr<CefListValue> list = dict->GetList(key);
            for (size_t i = 0; i < list->GetSize(); ++i) {
                if (list->GetType(i) != VTYPE_DICTIONARY)
                    continue;
                CefRefPtr<CefDictionaryValue> inner = list->GetDictionary(i);
                MaskSecretMembers(inner);
                list->SetDictionary(i, inner);
            }
            dict->SetList(key, list);
        }
    }
}

// The copy of a JSON text that a log line or an analytics event may carry: secret members masked; a text that
// is no JSON object but holds a secret's name is shown as "***"; anything else unchanged.
inline std::string MaskSecrets(const std::string& text)
{
    if (!IsSecretName(text))
        return text;
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!IsValid(value) || value->GetType() != VTYPE_DICTIONARY)
        return "***";
    CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
    MaskSecretMembers(dict);
    return DictToString(dict);
}

} // namespace json
} // namespace util
