/*
 * Turns channel messages into length-prefixed frames and back. encode writes a payload with the
 * put functions, which recurse through nested values, and puts its size in front. decode looks at
 * the front of a growing byte buffer, waits until a whole frame is there and parses it with
 * Reader. Reader's parsing methods return false as soon as input runs short or does not fit the
 * format, and that makes the whole frame Invalid. The put functions and Reader must agree on tags,
 * order and widths.
 */
#include "ChannelCodec.h"

#include <cstring>

namespace cefhost {

namespace {

// Bounds the recursion in Reader::value, since the nesting comes from the input. Top-level
// arguments have depth 0, items of a list inside them depth 1; depth 65 is refused.
const int kMaxDepth = 64;

// High byte first: 258 becomes 00 00 01 02.
void putU32(QByteArray& out, uint32_t v)
{
    const char b[4]
        = { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v) };
    out.append(b, 4);
}

void putString(QByteArray& out, const std::string& s)
{
    putU32(out, static_cast<uint32_t>(s.size()));
    out.append(s.data(), static_cast<int>(s.size()));
}

// Declared early because values and containers call each other.
void putList(QByteArray& out, const CefRefPtr<CefListValue>& list);
void putDictionary(QByteArray& out, const CefRefPtr<CefDictionaryValue>& dict);

void putValue(QByteArray& out, const CefRefPtr<CefValue>& v)
{
    // A null pointer is written as an invalid value, so the item count stays right.
    const CefValueType type = v ? v->GetType() : VTYPE_INVALID;
    out.append(static_cast<char>(type));
    switch (type) {
    case VTYPE_INVALID:
    case VTYPE_NULL:
        break;
    case VTYPE_BOOL:
        out.append(static_cast<char>(v->GetBool() ? 1 : 0));
        break;
    case VTYPE_INT:
        // Negative ints travel as two's complement: -1 is FF FF FF FF, and the cast in Reader
        // restores it.
        putU32(out, static_cast<uint32_t>(v->GetInt()));
        break;
    case VTYPE_DOUBLE: {
        const double d = v->GetDouble();
        uint64_t bits = 0;
        // Copies the bit pattern, so the reader gets the same double back, with no rounding
        // through text.
        std::memcpy(&bits, &d, sizeof bits);
        putU32(out, static_cast<uint32_t>(bits >> 32));
        putU32(out, static_cast<uint32_t>(bits));
        break;
    }
    case VTYPE_STRING:
        putString(out, v->GetString().ToString());
        break;
    case VTYPE_BINARY: {
        CefRefPtr<CefBinaryValue> bin = v->GetBinary();
        putU32(out, static_cast<uint32_t>(bin->GetSize()));
        out.append(static_cast<const char*>(bin->GetRawData()), static_cast<int>(bin->GetSize()));
        break;
    }
    case VTYPE_DICTIONARY:
        putDictionary(out, v->GetDictionary());
        break;
    case VTYPE_LIST:
        putList(out, v->GetList());
        break;
    }
}

void putList(QByteArray& out, const CefRefPtr<CefListValue>& list)
{
    // A message without arguments is sent as an empty list.
    const size_t n = list ? list->GetSize() : 0;
    putU32(out, static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i)
        putValue(out, list->GetValue(i));
}

void putDictionary(QByteArray& out, const CefRefPtr<CefDictionaryValue>& dict)
{
    CefDictionaryValue::KeyList keys;
    dict->GetKeys(keys);
    putU32(out, static_cast<uint32_t>(keys.size()));
    for (const auto& key : keys) {
        putString(out, key.ToString());
        putValue(out, dict->GetValue(key));
    }
}

// Bounds-checked reader over one payload.
class Reader
{
public:
    Reader(const char* data, size_t size)
        : p_(data)
        , end_(data + size)
    { }

    bool u8(uint8_t& v)
    {
        if (end_ - p_ < 1)
            return false;
        v = static_cast<uint8_t>(*p_++);
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (end_ - p_ < 4)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(p_);
        v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        p_ += 4;
        return true;
    }
    // out points into the payload and is valid just as long as the buffer is unchanged; string()
    // and CefBinaryValue::Create copy from it.
    bool bytes(uint32_t n, const char*& out)
    {
        if (static_cast<size_t>(end_ - p_) < n)
            return false;
        out = p_;
        p_ += n;
        return true;
    }
    bool string(std::string& s)
    {
        uint32_t n = 0;
        const char* data = nullptr;
        if (!u32(n) || !bytes(n, data))
            return false;
        s.assign(data, n);
        return true;
    }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    bool atEnd() const { return p_ == end_; }

    bool value(CefRefPtr<CefValue>& v, int depth)
    {
        uint8_t type = 0;
        if (depth > kMaxDepth || !u8(type))
            return false;
        v = CefValue::Create();
        switch (type) {
        case VTYPE_INVALID:
            return true;
        case VTYPE_NULL:
            return v->SetNull();
        case VTYPE_BOOL: {
            uint8_t b = 0;
            if (!u8(b) || b > 1)
                return false;
            return v->SetBool(b == 1);
        }
        case VTYPE_INT: {
            uint32_t i = 0;
            return u32(i) && v->SetInt(static_cast<int32_t>(i));
        }
        case VTYPE_DOUBLE: {
            uint32_t hi = 0;
            uint32_t lo = 0;
            if (!u32(hi) || !u32(lo))
                return false;
            const uint64_t bits = (uint64_t(hi) << 32) | lo;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return v->SetDouble(d);
        }
        case VTYPE_STRING: {
            std::string s;
            return string(s) && v->SetString(s);
        }
        case VTYPE_BINARY: {
            uint32_t n = 0;
            const char* data = nullptr;
            return u32(n) && bytes(n, data) && v->SetBinary(CefBinaryValue::Create(data, n));
        }
        case VTYPE_DICTIONARY: {
            CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
            uint32_t n = 0;
            // An entry takes at least one byte, so a count above the bytes left cannot be true; it
            // is refused before the loop starts.
            if (!u32(n) || n > remaining())
                return false;
            for (uint32_t i = 0; i < n; ++i) {
                std::string key;
                CefRefPtr<CefValue> item;
                if (!string(key) || !value(item, depth + 1))
                    return false;
                // A repeated key overwrites the earlier one.
                dict->SetValue(key, item);
            }
            return v->SetDictionary(dict);
        }
        case VTYPE_LIST: {
            CefRefPtr<CefListValue> list;
            return this->list(list, depth + 1) && v->SetList(list);
        }
        default:
            return false;
        }
    }

    bool list(CefRefPtr<CefListValue>& list, int depth)
    {
        uint32_t n = 0;
        if (!u32(n) || n > remaining())
            return false;
        list = CefListValue::Create();
        for (uint32_t i = 0; i < n; ++i) {
            CefRefPtr<CefValue> item;
            if (!value(item, depth))
                return false;
            list->SetValue(i, item);
        }
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

} // namespace

QByteArray ChannelCodec::encode(const ChannelMessage& message)
{
    // Built apart first because its size must go in front.
    QByteArray payload;
    payload.append(static_cast<char>(message.kind));
    putU32(payload, static_cast<uint32_t>(message.browserId));
    putString(payload, message.name);
    putList(payload, message.arguments);
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    putU32(frame, static_cast<uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

// buffer and message change only on Decoded. After TooLarge or Invalid the same bytes are still in
// front, so another call gives the same answer. With several frames queued, each call takes one.
ChannelCodec::Result ChannelCodec::decode(QByteArray& buffer, uint32_t maxFrameSize, ChannelMessage& message)
{
    if (buffer.size() < 4)
        return NeedMore;
    Reader header(buffer.constData(), 4);
    uint32_t length = 0;
    header.u32(length);
    // Judged on the header alone, so an oversized frame is refused without waiting for its bytes.
    if (length > maxFrameSize)
        return TooLarge;
    // The first test keeps size() - 4 from going negative. A length of 10 needs 14 bytes in the
    // buffer.
    if (static_cast<uint32_t>(buffer.size() - 4) < length)
        return NeedMore;
    Reader r(buffer.constData() + 4, length);
    uint8_t kind = 0;
    uint32_t browserId = 0;
    ChannelMessage m;
    // Leftover bytes after the argument list make the frame invalid too.
    if (!r.u8(kind) || kind < ChannelMessage::ExtraInfo || kind > ChannelMessage::Control || !r.u32(browserId)
        || !r.string(m.name) || !r.list(m.arguments, 0) || !r.atEnd())
        return Invalid;
    m.kind = static_cast<ChannelMessage::Kind>(kind);
    m.browserId = static_cast<int>(browserId);
    // Both readers point into buffer, so the frame is cut off once they are done; m holds copies.
    buffer.remove(0, static_cast<int>(length) + 4);
    message = m;
    return Decoded;
}

} // namespace cefhost
