/*
 * Splits a byte stream into lines and gathers those between the marker lines into one text for the
 * handler. readFrom passes device data to feed, which cuts it at line feeds and keeps an
 * unfinished line in m_pending; handleLine acts on markers or extends m_text. Because a handler
 * may start another read, m_depth decides between the shared buffers and local copies.
 */
#include "SubProcessFraming.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

const char* const SubProcessFraming::kOrvaleBegin = "--orvale_msg_begin--";
const char* const SubProcessFraming::kOrvaleEnd = "--orvale_msg_end--";

namespace {

// Room kept by the reader's buffers: a steady stream of frames of this size or less reuses it.
constexpr int kKeptRoom = 4096;
// The most read from a device at once.
constexpr qint64 kReadPiece = 64 * 1024;

// The whole line must match, line feed included. Comparing sizes first keeps memcmp within both
// buffers.
bool sameLine(const char* line, int size, const QByteArray& marker)
{
    return size == marker.size() && std::memcmp(line, marker.constData(), static_cast<size_t>(size)) == 0;
}

// Empties a buffer; its room stays when it was reserved.
void empty(QByteArray& buffer)
{
    buffer.resize(0);
}

} // namespace

SubProcessFraming::SubProcessFraming(const QByteArray& begin, const QByteArray& end, int limit)
    : m_beginLine(begin + '\n')
    , m_endLine(end + '\n')
    , m_limit(limit)
{
    m_pending.reserve(kKeptRoom);
    m_line.reserve(kKeptRoom);
    m_text.reserve(kKeptRoom);
    m_done.reserve(kKeptRoom);
}

QByteArray SubProcessFraming::frame(const QByteArray& json) const
{
    QByteArray out;
    out.reserve(json.size() + m_beginLine.size() + m_endLine.size() + 2);
    // The leading line feed ends any partial line already in the stream, so the begin marker
    // starts a line of its own.
    out += '\n';
    out += m_beginLine;
    out += json;
    out += '\n';
    out += m_endLine;
    return out;
}

// m_line and m_done are left alone, since a handler still running may be reading them.
void SubProcessFraming::reset()
{
    empty(m_pending);
    empty(m_text);
    m_inside = false;
}

void SubProcessFraming::handleLine(const char* line, int size, const Handler& handler)
{
    // A begin marker inside an open frame discards what was gathered and starts afresh.
    if (sameLine(line, size, m_beginLine)) {
        empty(m_text);
        m_inside = true;
    } else if (sameLine(line, size, m_endLine)) {
        m_inside = false;
        if (m_depth > 1) {
            // A handler further up still reads m_done.
            const QByteArray text(m_text.constData(), m_text.size());
            empty(m_text);
            handler(text);
            return;
        }
        // Swapping avoids a copy and frees m_text for a nested read while the handler uses m_done.
        // The text still ends with its line feed, so "{}" arrives as "{}\n".
        m_done.swap(m_text);
        empty(m_text);
        handler(m_done);
        empty(m_done);
    } else if (m_inside) {
        m_text.append(line, size);
    }
}

bool SubProcessFraming::feed(const char* data, int size, const Handler& handler)
{
    m_stopped = false;
    ++m_depth;
    const char* at = data;
    const char* const end = data + size;
    while (at < end && !m_stopped) {
        const auto* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!newline) {
            m_pending.append(at, static_cast<int>(end - at));
            break;
        }
        // The length includes the line feed: "ab\ncd" gives a line of 3 bytes, and "cd" waits in
        // m_pending.
        const int length = static_cast<int>(newline - at) + 1;
        if (m_pending.isEmpty()) {
            handleLine(at, length, handler);
        } else {
            m_pending.append(at, length);
            // The line leaves m_pending before it is handled: a handler may read again.
            if (m_depth > 1) {
                const QByteArray line(m_pending.constData(), m_pending.size());
                empty(m_pending);
                handleLine(line.constData(), line.size(), handler);
            } else {
                m_line.swap(m_pending);
                empty(m_pending);
                handleLine(m_line.constData(), m_line.size(), handler);
                empty(m_line);
            }
        }
        at = newline + 1;
        if (m_text.size() > m_limit)
            break;
    }
    --m_depth;
    // The unfinished line and the gathered text count together: with a limit of 100, 60 and 40
    // bytes pass, 60 and 41 fail. Completed frames no longer count.
    if (m_pending.size() + m_text.size() > m_limit) {
        reset();
        return false;
    }
    return true;
}

bool SubProcessFraming::readFrom(QIODevice* device, const Handler& handler)
{
    QByteArray local;
    // A handler that reads again gets a buffer of its own.
    QByteArray& input = m_depth == 0 ? m_input : local;
    ++m_depth;
    bool ok = true;
    m_stopped = false;
    for (qint64 available = device->bytesAvailable(); ok && !m_stopped && available > 0;
         available = device->bytesAvailable()) {
        input.resize(static_cast<int>(std::min(available, kReadPiece)));
        const qint64 got = device->read(input.data(), input.size());
        if (got <= 0)
            break;
        // feed raises the depth itself. Without this step the outermost feed would run at depth 2
        // and copy texts needlessly.
        --m_depth;
        ok = feed(input.constData(), static_cast<int>(got), handler);
        ++m_depth;
    }
    --m_depth;
    return ok;
}
