#pragma once
#include <QString>

// What one class card shows: its state, the class, its time and its teacher.
class MVPClassInfo
{
public:
    int type = 2; // 0 finished, 1 started (can be entered), 2 not started
    QString classId;
    QString studentId;
    QString className;
    QString classTime;
    QString teacherAvatar;
    QString teacherName;
};
