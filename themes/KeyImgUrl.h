#pragma once
#include <QString>

// One image of a skin to place: its skin key and its address.
struct KeyImgUrl
{
    QString key;
    QString imgUrl;
};
