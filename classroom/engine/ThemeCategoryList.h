#pragma once
#include "ThemeInfo.h"

#include <QList>

// One page of skins.
struct ThemeCategoryList
{
    QList<ThemeInfo> themes;
    int totalPage = 0;
    int curPage = 0;
};
