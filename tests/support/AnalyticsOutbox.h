#pragma once
#include <QList>
#include <QMap>
#include <QString>

// One line of the analytics outbox. kind is "qos" or "map"; a line that is not a whole JSON object ending in
// '\n' reads as kind "malformed" with the raw text in message.
struct OutboxEvent
{
    QString kind;
    QString event;
    QString message;
    QMap<QString, QString> fields;
    int count = 0;
    qint64 pid = 0;
    qint64 time = 0;
};

// The outbox file for the current HOME / XDG_DATA_HOME; computed only, no folder is created.
QString analyticsOutboxPath();

// Every line of the outbox in file order; a missing file gives an empty list.
QList<OutboxEvent> readAnalyticsOutbox(const QString& path = analyticsOutboxPath());
