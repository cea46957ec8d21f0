#pragma once
#include <QByteArray>

#include <functional>

class QIODevice;

// Frames between the main program and its child programs: each JSON text stands between a begin-marker line
// and an end-marker line. One reader per connection and direction keeps its state between deliveries. Lines are
// matched where they lie in the data; the reader's buffers keep their room, so a steady stream of small frames
// takes no memory from the heap.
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

    // Hands each completed text to handler in order (valid for the call). False when the limit was passed: the
    // state is reset and the caller drops the connection. The handler may end the reading by calling stop().
    bool feed(const char* data, int size, const Handler& handler);
    bool feed(const QByteArray& data, const Handler& handler) { return feed(data.constData(), data.size(), handler); }
    // Reads everything the device holds and feeds it.
    bool readFrom(QIODevice* device, const Handler& handler);

    void stop() { m_stopped = true; }
    void reset();
    bool insideFrame() const { return m_inside; }

private:
    void handleLine(const char* line, int size, const Handler& handler);

    QByteArray m_beginLine;
    QByteArray m_endLine;
    int m_limit;
    QByteArray m_pending; // bytes of a line whose line feed has not arrived
    QByteArray m_text; // the frame being received
    QByteArray m_line; // a line completed from m_pending, being handled (the outermost feed's)
    QByteArray m_done; // the text being handled (the outermost feed's)
    QByteArray m_input; // the data read from a device (the outermost read's)
    int m_depth = 0; // feeds and reads under way: a handler may read again
    bool m_inside = false;
    bool m_stopped = false;
};
