#pragma once
#include <QMap>
#include <QString>

// The main program's one entry for analytics events and UI traces: each event goes to the local log and to
// the framework's analytics transport. Every function may be called from any thread.
class reportLog
{
public:
    reportLog() = delete;

    static void qos(const QString& eventId, const QString& msg);
    static void map(QMap<QString, QString> fields, const QString& event = QString());

    static void localUIClicked(const QString& name);
    static void slotHit(const QString& text);
    static void appLog(const QString& text);
};
