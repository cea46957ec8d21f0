/*
 * Gathers what parseTobrinQueryFromJson reads; a projectDemoStatus of -1 means that no status has
 * been read.
 */
#pragma once
#include "TobrinHelpImpl.h"

#include <QString>

// One reply of the class-events service.
struct TobrinQueryResult
{
    bool eventSwitch = false;
    QString eventType;
    QString newEventType;
    QString msg;
    QString lineCode;
    Tobrin_Help_Impl teacherHelp;
    Tobrin_Help_Impl studentHelp;
    int projectDemoStatus = -1;
    QString projectDemoUrl;
};
