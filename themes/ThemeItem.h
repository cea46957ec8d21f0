#pragma once
#include <QString>

// One item of a skin: an image (type 0) or a colour (type 1) for one skin key.
struct ThemeItem
{
    int type = 1;
    QString imgUrl;
    QString imgPath;
    QString color;
    QString skey;
};
