#include "CalcWorker.h"

#include <browla/BrowlaApi.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

CalcWorker::CalcWorker(QObject* parent)
    : QThread(parent)
{ }

CalcWorker::~CalcWorker()
{
    // A running walk stops at its next entry; the thread must have ended before it is destroyed.
    mStop = true;
    wait();
}

qint64 CalcWorker::dirFileSize(const QString& path)
{
    if (path.isEmpty())
        return 0;
    qint64 total = 0;
    const QDir dir(path);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        if (mStop)
            return total;
        total += file.size();
    }
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
        if (mStop)
            return total;
        total += dirFileSize(path + QStringLiteral("/") + name);
    }
    return total;
}

void CalcWorker::run()
{
    char buffer[1024] = {};
    Browla_GetCachePath(buffer, 1023);
    const QString cache = QString::fromUtf8(buffer);
    qint64 total = dirFileSize(cache);
    if (!cache.isEmpty())
        // The updater's download folder, three levels above the cache: the one a cache clearing removes.
        total += dirFileSize(cache + QStringLiteral("/../../../LumoUpdater/download"));
    emit resultReady(total);
}
