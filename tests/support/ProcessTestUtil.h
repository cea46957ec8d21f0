#pragma once
#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class LocalServer;

// Helpers for tests that run the real programs from the application folder.
namespace processtest {

// The main program in the application folder of the build tree.
QString mainProgram();
// The environment of the main program on WebKit on the X display, starting at start, with the shipped
// configuration's school moved to start (so that its pages get the bridge) in homePath's Resources; empty when
// the configuration cannot be written.
QProcessEnvironment schoolStartEnvironment(const QString& homePath, const QString& start, const QString& display);
// Polls until done() answers true or ms have passed; answers the last result.
bool waitFor(const std::function<bool()>& done, int ms);
// How many requests for target (path and query as sent) the server has seen.
int requestsOf(const LocalServer& server, const std::string& target);
// The messages of one qos event id in the analytics outbox, in file order.
QStringList outboxMessages(const QString& eventId);
QByteArray readFile(const QString& path);
// Writes the whole file, with its missing folders; false when it cannot.
bool writeFile(const QString& path, const QByteArray& data);
// The MD5 digest as 32 lower-case hexadecimal digits.
QString md5Hex(const QByteArray& data);
// Every main-program log file in the folder, concatenated.
QString logText(const QString& logFolder);

// Every file below folder (hidden ones too) whose name is name, concatenated.
QByteArray filesNamed(const QString& folder, const QString& name);
// A free port p with p + 1 free as well (the demo school's HTTP and signalling ports); 0 when none was found.
quint16 freePortPair();

// The whole reply (status line, headers and body) of a plain GET of path on 127.0.0.1:port; empty when none came.
QByteArray httpGet(quint16 port, const QByteArray& path);
// Running processes whose program lies below folder.
QList<qint64> processesUnder(const QString& folder);

// The environment of a scripts/demo run as a user starts it without a display: the build as it is, the demo's
// application folder, home and school port given, and none of the demo's own settings.
QProcessEnvironment demoScriptEnvironment(const QString& demoDir, const QString& home, quint16 port);

// The environment of the main program on WebKit on the X display, in the current home, opening startUrl first,
// its secrets kept in memory.
QProcessEnvironment webKitClientEnvironment(const QString& display, const QString& startUrl);

// Children of a process, as /proc names their parents.
QList<qint64> childrenOf(qint64 parent);
// Running and not a zombie.
bool alive(qint64 pid);
// Runs program to its end (30 s at most) on the X display; its exit code, -1 when it did not end normally.
int runOnDisplay(const QString& display, const QString& program, const QStringList& arguments);
} // namespace processtest
