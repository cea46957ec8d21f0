/*
 * Restores a class record's defaults, also during construction.
 */
#include "ClassInfo.h"

void ClassInfo::reset()
{
    userId.clear();
    teacherId.clear();
    classId.clear();
    classroom.clear();
    classroomURL.clear();
    vendor = 0;
    lineCode = 0;
    supplierCode = 0;
    startTime = QDateTime::currentDateTime();
    // Copied from startTime, because a second clock reading could differ by milliseconds.
    endTime = startTime;
    alias.clear();
    role = QStringLiteral("2");
    roomVideo = false;
    chatAvaliable = false;
}
