/*
 * Judges an id by substring, so "a..b" is refused as well as "..".
 */
#include "PPTData.h"

bool PPTData::isSafeFileName(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String("."))
        return false;
    return !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String(".."))
        && !id.contains(QChar(0));
}
