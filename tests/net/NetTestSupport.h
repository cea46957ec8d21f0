#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// Helpers shared by the network tests: a temporary home with a known shipped configuration (installed once for
// the whole program), Qt message capture, event-loop waits and the analytics outbox.
namespace nettest {

// "app" and "version" of the configuration the tests run with.
extern const char* const kApp;
extern const char* const kVersion;

// Runs the Qt event loop until done() is true or timeoutMs have passed; answers done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Lines of the analytics outbox that contain text.
QStringList analyticsLines(const QString& text);

// Collects every Qt message while it lives (from any thread).
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const;
    bool contains(const QString& text) const;
};

// Writes a file into the test home and answers its path.
QString writeFile(const QString& name, const QByteArray& contents);

} // namespace nettest
