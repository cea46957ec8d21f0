#include "Util.h"

#include "AppGlobals.h"
#include "reportLog.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> g_mainWindow;
}

bool Util_DelDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists()) {
        reportLog::qos("app_Util_DelDir_path_wrong", QFileInfo(path).fileName());
        return true;
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.isFile()) {
            // Links are removed themselves and never followed, so nothing outside the folder is touched.
            if (entry.isSymLink() && !entry.exists())
                continue; // broken link: a special file, left alone
            if (!QFile::remove(entry.absoluteFilePath()))
                reportLog::qos("app_Util_DelDir_delfile_fail", entry.fileName());
        } else if (entry.isDir()) {
            Util_DelDir(entry.absoluteFilePath());
        }
    }
    return QDir().rmpath(dir.absolutePath());
}

bool Util_IsCurrentInMainThread()
{
    return g_mainThreadId != std::thread::id() && std::this_thread::get_id() == g_mainThreadId;
}

bool Util_IsAppWillBeForceTerminated()
{
    return g_IsAppWillBeForceTerminated.load();
}

QWidget* Util_GetMainWindow()
{
    return g_mainWindow.data();
}

void Util_SetMainWindow(QWidget* window)
{
    g_mainWindow = window;
}
