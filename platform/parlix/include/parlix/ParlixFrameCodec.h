#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The signalling wire format: every frame is a 4-byte big-endian payload length followed by the payload, one
// UTF-8 JSON object. Used by the client and by the endpoint alike.
class ParlixFrameCodec
{
public:
    // Largest payload either side accepts; a longer announced length ends the connection.
    static constexpr std::uint32_t kMaxPayload = 8u * 1024u * 1024u;

    enum class Status { Incomplete, Frame, Invalid };

    static std::string encode(const std::string& payload);

    // Appends received bytes.
    void feed(const char* data, std::size_t size);
    // The next whole frame's payload, Incomplete when more bytes are needed, Invalid (sticky) for an empty or
    // oversized frame.
    Status next(std::string& payload);

private:
    std::string m_buffer;
    std::size_t m_offset = 0;
    bool m_invalid = false;
};
