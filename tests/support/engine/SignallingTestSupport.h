#pragma once
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace signallingtest {

// One classroom event as a receiver saw it: its type number and a short text of its payload.
struct Recorded
{
    int type = 0;
    QString summary;
};

// The payload of any classroom event as a short text ("" for events without payload).
QString summarize(QEvent* event);

// A receiver that keeps every classroom event (types 9000 and above) delivered to it.
class EventRecorder : public QObject
{
public:
    bool event(QEvent* event) override;

    std::vector<Recorded> events;
    bool offGuiThread = false; // an event was delivered on another thread
    std::vector<int> types() const;
    int count(int type) const;
    QStringList summaries(int type) const;
};

// Debug lines written while it lives, from any thread.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    QStringList lines() const;
    bool contains(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
};

// Runs the GUI thread's events until done() holds or timeoutMs passed; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Delivers every event posted so far.
void deliverPosted();

// The analytics texts reported under eventId so far (the outbox of the current HOME).
QStringList qosMessages(const QString& eventId);

} // namespace signallingtest
