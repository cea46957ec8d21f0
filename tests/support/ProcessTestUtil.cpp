#include "ProcessTestUtil.h"

#include "AnalyticsOutbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

QString logText(const QString& logFolder)
{
    QString all;
    for (const QFileInfo& f : QDir(logFolder).entryInfoList({"log_*.txt"}, QDir::Files, QDir::Name))
        all += QString::fromUtf8(readFile(f.absoluteFilePath()));
    return all;
}

} // namespace processtest
