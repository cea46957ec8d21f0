/*
 * Turns one JSON class object into a plain value that can be copied and sent through signals.
 * Small readers convert each field by kind, and a missing or wrongly typed field yields a default
 * instead of an error. Copying goes through the assignment operator, which lists the fields by
 * hand.
 */
#include "MvpClassInfo.h"

#include <QJsonValue>
#include <QVariant>

namespace {

// Text must be wholly numeric after trimming: " 42 " gives 42, "4x" gives 0, as does a number
// outside 64 bits.
qint64 int64Of(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toVariant().toLongLong();
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// A missing id becomes "0", not an empty text.
QString idOf(const QJsonObject& o, const char* key)
{
    return QString::number(int64Of(o.value(QLatin1String(key))));
}

QString textOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QDateTime timeOf(const QJsonObject& o, const char* key)
{
    return QDateTime::fromMSecsSinceEpoch(int64Of(o.value(QLatin1String(key))), Qt::LocalTime);
}

} // namespace

// QObject cannot be copied, so the base starts fresh: no parent, object name or connections come
// along.
MvpClassInfo::MvpClassInfo(const MvpClassInfo& other)
    : QObject()
{
    *this = other;
}

// A new field must be added here too, or copies silently lose it.
MvpClassInfo& MvpClassInfo::operator=(const MvpClassInfo& other)
{
    if (this == &other)
        return *this;
    classId = other.classId;
    status = other.status;
    studentId = other.studentId;
    teacherId = other.teacherId;
    lessonId = other.lessonId;
    curriculumVersion = other.curriculumVersion;
    lessonSerial = other.lessonSerial;
    lessonNumber = other.lessonNumber;
    unitNumber = other.unitNumber;
    courseName = other.courseName;
    studentName = other.studentName;
    teacherName = other.teacherName;
    studentAvatar = other.studentAvatar;
    teacherAvatar = other.teacherAvatar;
    scheduledDateTime = other.scheduledDateTime;
    ableToEnterDt = other.ableToEnterDt;
    return *this;
}

MvpClassInfo MvpClassInfo::fromJson(const QJsonObject& o)
{
    MvpClassInfo info;
    info.classId = idOf(o, "classId");
    info.status = textOf(o, "status");
    info.studentId = idOf(o, "studentId");
    info.teacherId = idOf(o, "teacherId");
    info.lessonId = idOf(o, "lessonId");
    // Only a whole JSON number in int range counts: 3 gives "3", while 3.5 or the text "3" gives
    // "0".
    const QJsonValue version = o.value(QLatin1String("curriculumVersion"));
    info.curriculumVersion = QString::number(version.isDouble() ? version.toInt() : 0);
    info.lessonSerial = textOf(o, "lessonSerial");
    info.lessonNumber = textOf(o, "lessonNumber");
    info.unitNumber = textOf(o, "unitNumber");
    info.courseName = textOf(o, "courseName");
    info.studentName = textOf(o, "studentName");
    info.teacherName = textOf(o, "teacherName");
    info.studentAvatar = textOf(o, "studentAvatar");
    info.teacherAvatar = textOf(o, "teacherAvatar");
    info.scheduledDateTime = timeOf(o, "scheduledDateTime");
    info.ableToEnterDt = timeOf(o, "ableToEnterDt");
    return info;
}
