/*
 * Plain record of a skin's names, picture and numeric attributes.
 */
#pragma once
#include <QString>

// One skin.
struct ThemeInfo
{
    QString enName;
    QString cnName;
    QString preImage;
    int themeId = 0;
    int applyType = 0;
    int isNew = 0;
};
