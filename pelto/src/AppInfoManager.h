#pragma once
#include <atomic>
#include <string>

// <Application Support> and <Library> of the user (no trailing separator); empty when there is no such folder.
std::string GetSupportDirectory();
std::string GetLibraryDirectory();

// The helper's identity, set once by the entry: the application name and the kind of sub-process
// (0 browser, 1 renderer, 2 zygote, 3 other). The folders of the library derive from it.
class AppInfoManager
{
public:
    static AppInfoManager* GetInstance();

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_name; }
    void SetProcessType(int type);
    int GetProcessType() const;

    std::string GetCachePath() const; // <Application Support>/<name>/Partitions/brenzo/download
    std::string GetLogPath() const; // <Library>/Logs/<name>
    std::string GetWorkPath() const; // the application bundle that holds the running program

private:
    AppInfoManager() = default;

    std::string m_name;
    std::atomic<int> m_processType { 0 };
};
