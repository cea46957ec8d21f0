#pragma once
#include <QString>

// One skin of the older skin list.
struct ClassTheme
{
    int id = 0;
    QString enName;
    QString cnName;
    QString url;
};
