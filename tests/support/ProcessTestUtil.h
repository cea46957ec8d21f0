#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers for tests that run the real programs from the application folder.
namespace processtest {

// The main program in the application folder of the build tree.
QString mainProgram();
// Polls until done() answers true or ms have passed; answers the last result.
bool waitFor(const std::function<bool()>& done, int ms);
// The messages of one qos event id in the analytics outbox, in file order.
QStringList outboxMessages(const QString& eventId);
QByteArray readFile(const QString& path);
// Writes the whole file, with its missing folders; false when it cannot.
bool writeFile(const QString& path, const QByteArray& data);
// The MD5 digest as 32 lower-case hexadecimal digits.
QString md5Hex(const QByteArray& data);
// Every main-program log file in the folder, concatenated.
QString logText(const QString& logFolder);

// Children of a process, as /proc names their parents.
QList<qint64> childrenOf(qint64 parent);
// Running and not a zombie.
bool alive(qint64 pid);
} // namespace processtest
