#pragma once
#include "VPoint.h"

#include <QList>
#include <QString>

// One stroke of the own line's board data: its colour name (possibly empty) and its points.
struct BoardStroke
{
    QString color;
    QList<VPoint> points;
};
