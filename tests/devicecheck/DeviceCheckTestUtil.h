#pragma once
#include "AnalyticsOutbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <QThread>

#include <functional>

namespace devicecheck_test {

inline const QString kBrenzosdk = QStringLiteral(LUMO_BUNDLE_DIR "/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk");

// Runs the event loop (deferred deletes included) until done() holds or ms have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for ms.
inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

// A device-manager scenario, named in LUMO_GADRIX_SCENARIO while the object lives.
class GadrixScenarioFile
{
public:
    explicit GadrixScenarioFile(const QByteArray& json)
    {
        m_file.open();
        m_file.write(json);
        m_file.flush();
        qputenv("LUMO_GADRIX_SCENARIO", QFile::encodeName(m_file.fileName()));
    }
    ~GadrixScenarioFile() { qunsetenv("LUMO_GADRIX_SCENARIO"); }

private:
    QTemporaryFile m_file;
};

// The analytics events of one kind ("qos" or "map") whose event id (qos) or "event_id" field (map) starts
// with prefix, in file order.
inline QList<OutboxEvent> outboxEvents(const QString& kind, const QString& prefix)
{
    QList<OutboxEvent> out;
    for (const OutboxEvent& e : readAnalyticsOutbox()) {
        const QString id = kind == "map" ? e.fields.value("event_id") : e.event;
        if (e.kind == kind && id.startsWith(prefix))
            out << e;
    }
    return out;
}

inline QStringList qosMessages(const QString& eventId)
{
    QStringList out;
    for (const OutboxEvent& e : outboxEvents("qos", eventId)) {
        if (e.event == eventId)
            out << e.message;
    }
    return out;
}

} // namespace devicecheck_test
