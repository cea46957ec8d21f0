#pragma once
#include <QMap>
#include <QString>

// The help state of one side of the class: -1 none, 1 requested (issues listed), 0 resolved, 2 cancelled.
struct Tobrin_Help_Impl
{
    int status = -1;
    QMap<int, QString> issues;
};
