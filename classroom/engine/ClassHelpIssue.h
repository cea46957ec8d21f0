#pragma once
#include <QString>

// One selectable help issue.
struct ClassHelpIssue
{
    int id = 0;
    QString enIssue;
    QString cnIssue;
    QString proposal;
};
