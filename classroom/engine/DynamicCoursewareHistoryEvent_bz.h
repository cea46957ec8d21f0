/*
 * Carries a history text and a 64-bit timestamp as a Qt event, recognised by type number 9113.
 */
#pragma once
#include <QEvent>
#include <QString>

// Own-line courseware history.
class DynamicCoursewareHistoryEvent_bz : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9113);
    DynamicCoursewareHistoryEvent_bz()
        : QEvent(EventType)
    { }

    qint64 timestamp = 0;
    QString history;
};
