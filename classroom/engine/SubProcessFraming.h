#pragma once
#include <QByteArray>

#include <functional>

class QIODevice;

// Frames between the main program and its child programs: each JSON text stands between a begin-marker line
// and an end-marker line. One reader per connection and direction keeps its state between deliveries.
class SubProcessFraming
{
public:
    static const char* const kOrvaleBegin; // "--orvale_msg_begin--"
    static const char* const kOrvaleEnd; // "--orvale_msg_end--"
    // A frame (partial line and text together) larger than this ends the connection.
    static constexpr int kDefaultLimit = 4 * 1024 * 1024;

    using Handler = std::function<void(const QByteArray& text)>;

    SubProcessFraming(const QByteArray& begin, const QByteArray& end, int limit = kDefaultLimit);

    // "\n" begin "\n" json "\n" end "\n".
    QByteArray frame(const QByteArray& json) const;

    // Hands each completed text to handler in order. False when the limit was passed: the state is reset and
    // the caller drops the connection. The handler may end the reading by calling stop().
    bool feed(const QByteArray& data, const Handler& handler);
    // Reads everything the device holds and feeds it.
    bool readFrom(QIODevice* device, const Handler& handler);

    void stop() { m_stopped = true; }
    void reset();
    bool insideFrame() const { return m_inside; }

private:
    void handleLine(const QByteArray& line, const Handler& handler);

    QByteArray m_beginLine;
    QByteArray m_endLine;
    int m_limit;
    QByteArray m_pending; // bytes of a line whose line feed has not arrived
    QByteArray m_text; // the frame being received
    bool m_inside = false;
    bool m_stopped = false;
};
