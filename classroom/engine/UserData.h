#pragma once
#include <QString>

// One participant as the classroom screen shows it.
struct UserData
{
    QString name;
    QString id;
    int role = 0;
    QString avatar;
    QString englishName;
    bool isDefaultAvatar = false;
    bool isMale = false;
};
