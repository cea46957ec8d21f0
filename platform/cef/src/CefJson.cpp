/*
 * Converts between JSON text and CefValue trees. For reading, JsonReader walks the text once:
 * value() picks a reader by the first character, and object() and array() call back into it for
 * their members. For writing, writeValue and Members recurse in the same way and append to one
 * string. A failure at any level ends the whole operation: reading gives null with the first
 * error, and writing gives an empty string.
 */
#include "include/cef_parser.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Bounds the recursion, so that deeply nested input ends in an error and not in stack overflow.
// The root has depth 0, so values at depth 200 are read and those at depth 201 are refused.
const int kMaxDepth = 200;

// Recursive-descent JSON reader producing engine values.
class JsonReader
{
public:
    // The text is held by reference and must outlive the reader, so do not pass a temporary
    // string.
    JsonReader(const std::string& text, bool trailingCommas)
        : s_(text)
        , trailing_(trailingCommas)
    { }

    CefRefPtr<CefValue> read(std::string& error)
    {
        CefRefPtr<CefValue> v = value(0);
        skipSpace();
        // Only whitespace may follow the root. In 1 2 the first number is read correctly, but the
        // 2 makes the whole parse fail at byte 2.
        if (v && pos_ != s_.size()) {
            fail("Unexpected data after root element.");
            v = nullptr;
        }
        error = error_;
        return v;
    }

private:
    void fail(const char* what)
    {
        // Keeps the first message, which comes from the innermost reader. Callers can then report
        // their own, more general error on the way out without hiding the cause. The offset counts
        // bytes from zero.
        if (error_.empty())
            error_ = std::string(what) + " at byte " + std::to_string(pos_);
    }
    void skipSpace()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool eat(char c)
    {
        // Leading whitespace is consumed even when the character does not match, so a failed eat()
        // can still move pos_.
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool literal(const char* word)
    {
        const std::string w(word);
        // Matches a prefix only. In truex the word is accepted and the x is left for the caller to
        // reject. pos_ must not lie beyond the end of the text, or compare() throws.
        if (s_.compare(pos_, w.size(), w) != 0)
            return false;
        pos_ += w.size();
        return true;
    }

    // Reads one value starting at pos_ and leaves pos_ just after it. A null result means that
    // fail() has been called, so callers only pass the null on. The depth counts the enclosing
    // objects and arrays.
    CefRefPtr<CefValue> value(int depth)
    {
        if (depth > kMaxDepth) {
            fail("Too much nesting.");
            return nullptr;
        }
        skipSpace();
        if (pos_ >= s_.size()) {
            fail("Unexpected end of input.");
            return nullptr;
        }
        CefRefPtr<CefValue> v = CefValue::Create();
        const char c = s_[pos_];
        if (c == '{') {
            auto d = object(depth);
            if (!d)
                return nullptr;
            v->SetDictionary(d);
        } else if (c == '[') {
            auto l = array(depth);
            if (!l)
                return nullptr;
            v->SetList(l);
        } else if (c == '"') {
            std::string str;
            if (!string(str))
                return nullptr;
            v->SetString(str);
        } else if (literal("true")) {
            v->SetBool(true);
        } else if (literal("false")) {
            v->SetBool(false);
        } else if (literal("null")) {
            v->SetNull();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (!number(v))
                return nullptr;
        } else {
            fail("Unexpected token.");
            return nullptr;
        }
        return v;
    }

    // The members of an object or array after its opening bracket, up to close: readItem reads one member,
    // separated by commas; a comma before close only where trailing commas are allowed.
    template <typename ReadItem> bool members(char close, const char* expected, ReadItem readItem)
    {
        // Steps over the opening bracket, which value() has looked at but not consumed.
        ++pos_;
        if (eat(close))
            return true;
        for (;;) {
            if (!readItem())
                return false;
            if (eat(close))
                return true;
            if (!eat(',')) {
                fail(expected);
                return false;
            }
            // A closing bracket straight after a comma is decided here, so [1,] passes only with
            // trailing commas allowed. [,] fails either way, because readItem has to read a member
            // before a comma is looked for.
            if (eat(close)) {
                if (trailing_)
                    return true;
                fail("Trailing comma not allowed.");
                return false;
            }
        }
    }

    CefRefPtr<CefDictionaryValue> object(int depth)
    {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        const bool ok = members('}', "Expected ',' or '}'.", [&] {
            skipSpace();
            std::string key;
            // The quote must be checked before string() is called, because string() skips its
            // first byte without looking at it. If string() itself failed, its message is the one
            // kept.
            if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key)) {
                fail("Expected a key.");
                return false;
            }
            if (!eat(':')) {
                fail("Expected ':'.");
                return false;
            }
            auto v = value(depth + 1);
            if (!v)
                return false;
            d->SetValue(key, v);
            return true;
        });
        return ok ? d : nullptr;
    }

    CefRefPtr<CefListValue> array(int depth)
    {
        CefRefPtr<CefListValue> l = CefListValue::Create();
        const bool ok = members(']', "Expected ',' or ']'.", [&] {
            auto v = value(depth + 1);
            if (!v)
                return false;
            // The current size is the index just past the last element, so this appends.
            l->SetValue(l->GetSize(), v);
            return true;
        });
        return ok ? l : nullptr;
    }

    // Encodes a code point as one to four UTF-8 bytes. 0xE9 takes the two-byte form: 0xC0 | 3 =
    // 0xC3, then 0x80 | 0x29 = 0xA9. Surrogates must be dealt with before the call, as nothing
    // here rejects them.
    static void appendUtf8(std::string& out, unsigned long cp)
    {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool hex4(unsigned long& out)
    {
        // Checked up front, so the loop can index four bytes without further tests. On a bad digit
        // pos_ is already past it, and out holds a partial value that the caller must not use.
        if (pos_ + 4 > s_.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<unsigned long>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Expects pos_ on the opening quote and leaves it after the closing one, with the unescaped
    // text appended to out.
    bool string(std::string& out)
    {
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters. As it is, UTF-8 sequences are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("Control character in string.");
                return false;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A backslash as the last byte leaves the loop and ends as an unterminated string. The
            // breaks inside the switch below leave only the switch.
            if (pos_ >= s_.size())
                break;
            const char e = s_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned long cp = 0;
                if (!hex4(cp)) {
                    fail("Invalid escape.");
                    return false;
                }
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned long low = 0;
                    if (s_.compare(pos_, 2, "\\u") != 0 || (pos_ += 2, !hex4(low)) || low < 0xDC00 || low > 0xDFFF) {
                        fail("Invalid surrogate pair.");
                        return false;
                    }
                    // Each half carries ten bits. For D83D and DE00 the sum is 0x10000 + (0x3D <<
                    // 10) + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    // A low half with no high half before it is not a character and has no valid
                    // UTF-8 form.
                    fail("Invalid surrogate.");
                    return false;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("Invalid escape.");
                return false;
            }
        }
        fail("Unterminated string.");
        return false;
    }

    // Checks the JSON number grammar by hand, then converts just the matched text. Plain integers
    // that fit an int become int values. Anything with a fraction or an exponent becomes a double,
    // so 1.0 and 1e2 do too.
    bool number(CefRefPtr<CefValue>& v)
    {
        const size_t start = pos_;
        bool integral = true;
        if (s_[pos_] == '-')
            ++pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            return pos_ > from;
        };
        // A leading zero ends the integer part. In 012 the number read is 0, and the 1 that
        // follows is left for the caller to reject.
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            fail("Invalid number.");
            return false;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            integral = false;
            if (!digits()) {
                fail("Invalid number.");
                return false;
            }
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            integral = false;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            if (!digits()) {
                fail("Invalid number.");
                return false;
            }
        }
        const std::string text = s_.substr(start, pos_ - start);
        if (integral) {
            // strtoll sets errno on overflow but does not clear it on success, so an old value
            // would make a good number look out of range.
            errno = 0;
            char* end = nullptr;
            const long long n = std::strtoll(text.c_str(), &end, 10);
            // Integers too large for an int fall through to the double conversion. With a 32-bit
            // int, 2147483647 stays an int and 2147483648 becomes a double.
            if (errno == 0 && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                v->SetInt(static_cast<int>(n));
                return true;
            }
        }
        v->SetDouble(std::strtod(text.c_str(), nullptr));
        return true;
    }

    const std::string& s_;
    bool trailing_;
    size_t pos_ = 0;
    std::string error_;
};

void writeString(std::string& out, const std::string& s)
{
    out.push_back('"');
    // Iterating as unsigned char keeps bytes from 0x80 up out of the c < 0x20 branch, so UTF-8
    // text is written as it is.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

void writeDouble(std::string& out, double d, bool preserveType)
{
    // JSON has no notation for infinity or NaN, so null takes their place.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // Seventeen significant digits identify any IEEE double, so this serves as the fallback if the
    // search finds nothing shorter.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Shortest text that reads back as the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
        // The search stops at the first precision that survives the round trip. 0.1 succeeds with
        // one digit, while the sum 0.1 + 0.2 needs 17 and is written as 0.30000000000000004.
        if (std::strtod(shorter, nullptr) == d) {
            std::snprintf(buf, sizeof buf, "%s", shorter);
            break;
        }
    }
    std::string text(buf);
    // 3.0 is printed as 3 and would be read back as an int, so .0 is added to keep it a double.
    // Text such as 1e+20 already reads as a double and is left alone.
    if (preserveType && text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    out += text;
}

// Declared ahead because Members::write and writeValue call each other.
bool writeValue(std::string& out, const CefRefPtr<CefValue>& v, int options, int indent, int depth);

void newline(std::string& out, int indent, int depth)
{
    // Zero means compact output. Any other value only turns line breaks on; the width is fixed at
    // three spaces a level, so depth 2 starts with six.
    if (!indent)
        return;
    out.push_back('\n');
    out.append(static_cast<size_t>(depth) * 3, ' ');
}

// Writes the members of an object or array between its brackets, one line each when indented; binary members
// are passed over when the options omit them.
class Members
{
public:
    Members(std::string& out, int options, int indent, int depth, char open)
        : out_(out)
        , options_(options)
        , indent_(indent)
        , depth_(depth)
    {
        out_.push_back(open);
    }

    bool write(const CefRefPtr<CefValue>& item, const CefString* key)
    {
        // Tested before the comma is written, so a skipped member leaves no trace. A list of a
        // binary value and 1 becomes [1].
        if (item->GetType() == VTYPE_BINARY && (options_ & JSON_WRITER_OMIT_BINARY_VALUES))
            return true;
        if (!first_)
            out_.push_back(',');
        first_ = false;
        newline(out_, indent_, depth_ + 1);
        // A null key marks a list element, which is written without a name.
        if (key) {
            writeString(out_, key->ToString());
            out_ += indent_ ? ": " : ":";
        }
        return writeValue(out_, item, options_, indent_, depth_ + 1);
    }

    void close(char bracket)
    {
        // With nothing written, the brackets stay together as {} or [], also when all the members
        // were omitted.
        if (!first_)
            newline(out_, indent_, depth_);
        out_.push_back(bracket);
    }

private:
    std::string& out_;
    const int options_;
    const int indent_;
    const int depth_;
    bool first_ = true;
};

// Appends the text of one value and its children to out. On false, out may already hold part of
// the output, so callers must discard it.
bool writeValue(std::string& out, const CefRefPtr<CefValue>& v, int options, int indent, int depth)
{
    switch (v->GetType()) {
    case VTYPE_INVALID:
        return false;
    case VTYPE_NULL:
        out += "null";
        return true;
    case VTYPE_BOOL:
        out += v->GetBool() ? "true" : "false";
        return true;
    case VTYPE_INT:
        out += std::to_string(v->GetInt());
        return true;
    case VTYPE_DOUBLE:
        writeDouble(out, v->GetDouble(), !(options & JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION));
        return true;
    case VTYPE_STRING:
        writeString(out, v->GetString().ToString());
        return true;
    case VTYPE_BINARY:
        // Reached for a binary root, even when the options omit binaries, and for a binary member
        // when they do not. Either way the whole write fails.
        return false;
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> dict = v->GetDictionary();
        CefDictionaryValue::KeyList keys;
        dict->GetKeys(keys);
        Members members(out, options, indent, depth, '{');
        for (const auto& key : keys) {
            if (!members.write(dict->GetValue(key), &key))
                return false;
        }
        members.close('}');
        return true;
    }
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> list = v->GetList();
        Members members(out, options, indent, depth, '[');
        for (size_t i = 0; i < list->GetSize(); ++i) {
            if (!members.write(list->GetValue(i), nullptr))
                return false;
        }
        members.close(']');
        return true;
    }
    }
    return false;
}

} // namespace

CefRefPtr<CefValue> CefParseJSON(const CefString& json_string, cef_json_parser_options_t options)
{
    // The error details are required by the call below but dropped here, so a null result is the
    // only sign of failure.
    cef_errorcode_t code;
    CefString message;
    return CefParseJSONAndReturnError(json_string, options, code, message);
}

CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& json_string, cef_json_parser_options_t options,
    cef_errorcode_t& error_code_out, CefString& error_msg_out)
{
    const std::string text = json_string.ToString();
    std::string error;
    JsonReader reader(text, (options & JSON_PARSER_ALLOW_TRAILING_COMMAS) != 0);
    CefRefPtr<CefValue> v = reader.read(error);
    // Syntax errors and too much nesting share this one code. The message tells them apart and is
    // empty on success.
    error_code_out = v ? ERR_NONE : ERR_INVALID_ARGUMENT;
    error_msg_out = error;
    return v;
}

CefString CefWriteJSON(CefRefPtr<CefValue> node, cef_json_writer_options_t options)
{
    std::string out;
    // Partial text from a failed write is thrown away and an empty string returned. When
    // pretty-printed, [1] takes three lines, with the 1 indented by three spaces, and ends in a
    // newline.
    if (!node || !writeValue(out, node, options, (options & JSON_WRITER_PRETTY_PRINT) ? 1 : 0, 0))
        return CefString();
    if (options & JSON_WRITER_PRETTY_PRINT)
        out.push_back('\n');
    return out;
}
