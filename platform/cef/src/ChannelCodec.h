#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

#include "include/cef_values.h"

namespace cefhost {

// One message of the private renderer channel. On the wire: a 4-byte big-endian payload length, then the payload:
// kind (1 byte), browser id (4 bytes), name, argument list. Values are tagged (type byte, then data).
struct ChannelMessage
{
    enum Kind : uint8_t { ExtraInfo = 1, Process = 2, Control = 3 };

    Kind kind = Process;
    int browserId = 0;
    std::string name;
    CefRefPtr<CefListValue> arguments;
};

class ChannelCodec
{
public:
    static const uint32_t kDefaultMaxFrameSize = 64u * 1024u * 1024u;

    static QByteArray encode(const ChannelMessage& message);

    enum Result { NeedMore, Decoded, TooLarge, Invalid };
    // Takes one whole frame off the front of buffer when it holds one.
    static Result decode(QByteArray& buffer, uint32_t maxFrameSize, ChannelMessage& message);
};

} // namespace cefhost
