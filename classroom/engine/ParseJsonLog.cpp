/*
 * Passes a log line on to the shared CLocalLog instance.
 */
#include "ParseJson.h"

#include "CLocalLog.h"

void ParseJson::localLog(const QString& line)
{
    CLocalLog::ShareInstance()->log(line);
}
