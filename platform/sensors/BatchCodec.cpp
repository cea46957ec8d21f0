/*
 * Builds the form body that carries a batch and takes such a body apart again. Encode runs gzip,
 * base64 and URL encoding in that order, and Decode undoes them in reverse. The steps keep no
 * state between calls. Compression failures come back as an empty string, while the two text
 * decoders skip or copy what they cannot read.
 */
#include "BatchCodec.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

namespace sensors_analytics {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Value of a form field in an application/x-www-form-urlencoded body.
std::string formField(const std::string& body, const std::string& name)
{
    // The first pair with exactly this name wins, and its value is returned still URL-encoded. A
    // missing field and an empty one both give an empty string.
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq != std::string::npos && pair.compare(0, eq, name) == 0)
            return pair.substr(eq + 1);
        // For the last pair end is body.size(), so start passes it and the loop ends.
        start = end + 1;
    }
    return {};
}

} // namespace

std::string BatchCodec::Encode(const std::string& json)
{
    return "data_list=" + UrlEncode(Base64Encode(Gzip(json))) + "&gzip=1";
}

std::string BatchCodec::Decode(const std::string& body)
{
    // Without a data_list field every step passes on an empty string, so the result is empty too.
    const std::string data = Base64Decode(UrlDecode(formField(body, "data_list")));
    return formField(body, "gzip") == "1" ? Gunzip(data) : data;
}

std::string BatchCodec::Gzip(const std::string& data)
{
    z_stream stream {};
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out;
    // The whole input is compressed by a single deflate call, so the output must have room for the
    // worst case up front.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : std::string();
}

std::string BatchCodec::Gunzip(const std::string& data)
{
    z_stream stream {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        rc = inflate(&stream, Z_NO_FLUSH);
        // Input that is cut short ends here: once it is used up, inflate can make no progress and
        // answers Z_BUF_ERROR. Since rc is then not Z_STREAM_END, the part already unpacked is
        // discarded.
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, sizeof(chunk) - stream.avail_out);
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : std::string();
}

std::string BatchCodec::Base64Encode(const std::string& data)
{
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    while (i + 2 < data.size()) {
        const unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8)
            | static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        i += 3;
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // One or two bytes are left, padded with zero bits: "M" (0x4D) gives the indexes 19 and
        // 16, so "TQ==".
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string BatchCodec::Base64Decode(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const char* pos = std::strchr(kAlphabet, c);
        // strchr also finds the terminator of kAlphabet, so a zero byte has to be excluded
        // explicitly or it would count as index 64. Padding and foreign characters such as line
        // breaks are skipped.
        if (c == '=' || c == '\0' || !pos)
            continue;
        // Older bits may run off the top of buffer; at most 12 are still needed, and bits counts
        // them. Leftover bits at the end are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(pos - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string BatchCodec::UrlEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum and the hex index below must not get a negative value. The "+" of
    // base64 becomes "%2B"; left bare, UrlDecode would read it as a space.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BatchCodec::UrlDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // "%2B" gives 2 * 16 + 11 = 43, a "+". An incomplete or malformed escape is copied as
            // it stands.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace sensors_analytics
