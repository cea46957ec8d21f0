#include "SubProcessFraming.h"

#include <QIODevice>

const char* const SubProcessFraming::kOrvaleBegin = "--orvale_msg_begin--";
const char* const SubProcessFraming::kOrvaleEnd = "--orvale_msg_end--";

SubProcessFraming::SubProcessFraming(const QByteArray& begin, const QByteArray& end, int limit)
    : m_beginLine(begin + '\n')
    , m_endLine(end + '\n')
    , m_limit(limit)
{ }

QByteArray SubProcessFraming::frame(const QByteArray& json) const
{
    QByteArray out;
    out.reserve(json.size() + m_beginLine.size() + m_endLine.size() + 2);
    out += '\n';
    out += m_beginLine;
    out += json;
    out += '\n';
    out += m_endLine;
    return out;
}

void SubProcessFraming::reset()
{
    m_pending.clear();
    m_text.clear();
    m_inside = false;
}

void SubProcessFraming::handleLine(const QByteArray& line, const Handler& handler)
{
    if (line == m_beginLine) {
        m_text.clear();
        m_inside = true;
    } else if (line == m_endLine) {
        const QByteArray text = m_text;
        m_text.clear();
        m_inside = false;
        handler(text);
    } else if (m_inside) {
        m_text += line;
    }
}

bool SubProcessFraming::feed(const QByteArray& data, const Handler& handler)
{
    m_stopped = false;
    int start = 0;
    while (start < data.size() && !m_stopped) {
        const int newline = data.indexOf('\n', start);
        if (newline < 0) {
            m_pending += data.mid(start);
            break;
        }
        if (m_pending.isEmpty()) {
            handleLine(data.mid(start, newline - start + 1), handler);
        } else {
            m_pending += data.mid(start, newline - start + 1);
            const QByteArray line = m_pending;
            m_pending.clear();
            handleLine(line, handler);
        }
        start = newline + 1;
        if (m_text.size() > m_limit)
            break;
    }
    if (m_pending.size() + m_text.size() > m_limit) {
        reset();
        return false;
    }
    return true;
}

bool SubProcessFraming::readFrom(QIODevice* device, const Handler& handler)
{
    return feed(device->readAll(), handler);
}
