#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

// One class of the class-list reply. Used as a value: copies carry the sixteen fields only.
class MvpClassInfo : public QObject
{
    Q_OBJECT
public:
    MvpClassInfo() = default;
    MvpClassInfo(const MvpClassInfo& other);
    MvpClassInfo& operator=(const MvpClassInfo& other);
    // Ids as decimal 64-bit integers (a number or a numeric text, else 0), times from milliseconds, local time.
    static MvpClassInfo fromJson(const QJsonObject& object);

    QString classId;
    QString status;
    QString studentId;
    QString teacherId;
    QString lessonId;
    QString curriculumVersion;
    QString lessonSerial;
    QString lessonNumber;
    QString unitNumber;
    QString courseName;
    QString studentName;
    QString teacherName;
    QString studentAvatar;
    QString teacherAvatar;
    QDateTime scheduledDateTime;
    QDateTime ableToEnterDt;
};

Q_DECLARE_METATYPE(MvpClassInfo)
