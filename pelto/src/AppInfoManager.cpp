/*
 * Holds the application name and process type in one process-wide object and derives the cache,
 * log and bundle folders from them and from the user's base folders. The paths are built anew at
 * each call, so a later SetName changes them.
 */
#include "AppInfoManager.h"

#include "FilePath.h"
#include "SystemFolders.h"

using pelto::FilePath;

std::string GetSupportDirectory()
{
    return pelto::SystemFolders::applicationSupport();
}

std::string GetLibraryDirectory()
{
    return pelto::SystemFolders::library();
}

AppInfoManager* AppInfoManager::GetInstance()
{
    // Never deleted, so the object stays usable while other statics are being destroyed at exit.
    static AppInfoManager* instance = new AppInfoManager;
    return instance;
}

void AppInfoManager::SetName(const std::string& name)
{
    // The name has no lock, unlike the atomic process type, so it must be set before other threads
    // read it.
    m_name = name;
}

void AppInfoManager::SetProcessType(int type)
{
    m_processType = type;
}

int AppInfoManager::GetProcessType() const
{
    return m_processType;
}

std::string AppInfoManager::GetCachePath() const
{
    return FilePath::AppendFilepath(
        FilePath::AppendFilepath(GetSupportDirectory(), m_name), "Partitions/brenzo/download");
}

std::string AppInfoManager::GetLogPath() const
{
    return FilePath::AppendFilepath(FilePath::AppendFilepath(GetLibraryDirectory(), "/Logs/"), m_name);
}

std::string AppInfoManager::GetWorkPath() const
{
    // <bundle>.app/Contents/MacOS/<program>: the bundle is two folders above the program's folder; a program
    // outside a bundle counts its own folder as the bundle.
    const std::string exe = pelto::SystemFolders::executablePath();
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = exe.substr(0, slash);
    const std::string suffix = "/Contents/MacOS";
    // "/opt/Demo.app/Contents/MacOS/demo" gives "/opt/Demo.app", while "/usr/bin/demo" gives
    // "/usr/bin". The strict size comparison keeps a bundle path from coming out empty.
    if (folder.size() > suffix.size() && folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0)
        return folder.substr(0, folder.size() - suffix.size());
    return folder;
}
