/*
 * Holds the skins of one page with its page counters, declared so that QVariant can carry it.
 */
#pragma once
#include "ThemeInfo.h"

#include <QList>
#include <QMetaType>

// One page of skins.
struct ThemeCategoryList
{
    QList<ThemeInfo> themes;
    int totalPage = 0;
    int curPage = 0;
};

Q_DECLARE_METATYPE(ThemeCategoryList)
