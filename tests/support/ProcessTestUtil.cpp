#include "ProcessTestUtil.h"

#include "AnalyticsOutbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace processtest {

QString mainProgram()
{
    return QStringLiteral(LUMO_BUNDLE_DIR "/MacOS/LumoVenxo");
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

QStringList outboxMessages(const QString& eventId)
{
    QStringList out;
    for (const OutboxEvent& e : readAnalyticsOutbox()) {
        if (e.kind == "qos" && e.event == eventId)
            out << e.message;
    }
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString logText(const QString& logFolder)
{
    QString all;
    for (const QFileInfo& f : QDir(logFolder).entryInfoList({ "log_*.txt" }, QDir::Files, QDir::Name))
        all += QString::fromUtf8(readFile(f.absoluteFilePath()));
    return all;
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            found << entry.toLongLong();
    }
    return found;
}

bool alive(qint64 pid)
{
    const QByteArray stat = readFile(QString("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

} // namespace processtest
