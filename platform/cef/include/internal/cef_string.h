/*
 * Wraps one std::string so that narrow and wide text can be passed to the same parameters. Wide
 * text is converted on the way in and again on each read as wide text, while narrow text is stored
 * as given, without a check of its encoding.
 */
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// Text of the engine's API: held as UTF-8, convertible to and from wide text.
class CefString
{
public:
    CefString() = default;
    // Null becomes empty text, as std::string must not be built from a null pointer.
    CefString(const char* text)
        : text_(text ? text : "")
    { }
    CefString(const std::string& text)
        : text_(text)
    { }
    CefString(std::string&& text)
        : text_(std::move(text))
    { }
    CefString(const wchar_t* text) { FromWString(text ? std::wstring(text) : std::wstring()); }
    CefString(const std::wstring& text) { FromWString(text); }

    std::string ToString() const { return text_; }
    std::wstring ToWString() const;
    void FromString(const std::string& text) { text_ = text; }
    void FromWString(const std::wstring& text);

    // Valid until this text changes or is destroyed, so do not keep it from a temporary.
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    // Counts bytes, not characters: "é" in UTF-8 gives 2.
    size_t length() const { return text_.size(); }
    size_t size() const { return text_.size(); }
    void clear() { text_.clear(); }

    operator std::string() const { return text_; }
    operator std::wstring() const { return ToWString(); }

    int compare(const CefString& other) const { return text_.compare(other.text_); }

private:
    std::string text_;
};

inline bool operator==(const CefString& a, const CefString& b)
{
    return a.compare(b) == 0;
}
inline bool operator!=(const CefString& a, const CefString& b)
{
    return a.compare(b) != 0;
}
// Lets the type serve as a std::map key.
inline bool operator<(const CefString& a, const CefString& b)
{
    return a.compare(b) < 0;
}
inline bool operator>(const CefString& a, const CefString& b)
{
    return a.compare(b) > 0;
}
inline std::ostream& operator<<(std::ostream& out, const CefString& s)
{
    return out << s.ToString();
}
