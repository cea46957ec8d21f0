/*
 * Carries a document id and a page index as a Qt event, recognised by type number 9111.
 */
#pragma once
#include <QEvent>
#include <QString>

// Show own-line interactive courseware.
class DisplayDynamicCoursewareInfoEvent_bz : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9111);
    DisplayDynamicCoursewareInfoEvent_bz()
        : QEvent(EventType)
    { }

    QString docId;
    int pageIndex = 0;
};
