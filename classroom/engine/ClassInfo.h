#pragma once
#include <QDateTime>
#include <QString>

// The record of the current class.
struct ClassInfo
{
    ClassInfo() { reset(); }

    // Empty texts, zero codes, start and end at the current time, role "2", both flags false.
    void reset();

    QString userId;
    QString teacherId;
    QString classId;
    QString classroom;
    QString classroomURL;
    int vendor = 0;
    int lineCode = 0;
    int supplierCode = 0;
    QDateTime startTime;
    QDateTime endTime;
    QString alias;
    QString role;
    bool roomVideo = false;
    bool chatAvaliable = false;
};
