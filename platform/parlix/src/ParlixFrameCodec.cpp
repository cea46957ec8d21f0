/*
 * Puts a length before each payload and cuts a received byte stream back into payloads. feed
 * appends whatever arrived; next hands out one frame a call, so it is repeated until it stops
 * answering Frame. Both share a buffer in which m_offset marks the bytes already consumed.
 */
#include "parlix/ParlixFrameCodec.h"

std::string ParlixFrameCodec::encode(const std::string& payload)
{
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    frame.reserve(payload.size() + 4);
    // Highest byte first, as next reads it: 258 bytes give 00 00 01 02.
    frame.push_back(static_cast<char>((size >> 24) & 0xff));
    frame.push_back(static_cast<char>((size >> 16) & 0xff));
    frame.push_back(static_cast<char>((size >> 8) & 0xff));
    frame.push_back(static_cast<char>(size & 0xff));
    frame += payload;
    return frame;
}

void ParlixFrameCodec::feed(const char* data, std::size_t size)
{
    if (m_invalid || size == 0)
        return;
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    m_buffer.append(data, size);
}

ParlixFrameCodec::Status ParlixFrameCodec::next(std::string& payload)
{
    if (m_invalid)
        return Status::Invalid;
    if (m_buffer.size() - m_offset < 4)
        return Status::Incomplete;
    const auto* head = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_offset);
    const std::uint32_t size = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16)
        | (std::uint32_t(head[2]) << 8) | std::uint32_t(head[3]);
    // A bad length leaves no way to find the next frame, so the refusal sticks and later input is
    // ignored.
    if (size == 0 || size > kMaxPayload) {
        m_invalid = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::Invalid;
    }
    if (m_buffer.size() - m_offset - 4 < size)
        return Status::Incomplete;
    payload.assign(m_buffer, m_offset + 4, size);
    m_offset += 4 + size;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 64 * 1024) {
        // Erasing moves the unread tail, so it waits for 64 KiB of consumed bytes.
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    return Status::Frame;
}
