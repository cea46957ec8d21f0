/*
 * Builds on the application folder, so a QCoreApplication must already exist.
 */
#include "GetTestMP3Path.h"

#include <QCoreApplication>

QString GetTestMP3Path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/web/media/audio_test.mp3");
}
