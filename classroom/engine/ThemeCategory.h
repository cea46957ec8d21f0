#pragma once
#include <QString>

// One skin category.
struct ThemeCategory
{
    int categoryId = 0;
    QString name;
    QString enName;
    QString imgUrl;
};
