#pragma once
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <string>

// A temporary home with its XDG folders. While it lives, HOME and XDG_* point into it; the previous values
// come back when it is destroyed.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString appSupport() const { return path() + "/.local/share"; }   // XDG_DATA_HOME
    QString library() const { return path() + "/.local/state"; }      // XDG_STATE_HOME
    QString desktop() const { return path() + "/Desktop"; }           // XDG_DESKTOP_DIR
    QString config() const { return path() + "/.config"; }            // XDG_CONFIG_HOME
    QString cache() const { return path() + "/.cache"; }              // XDG_CACHE_HOME
    QString runtime() const { return path() + "/run"; }               // XDG_RUNTIME_DIR
    QString logFolder() const { return library() + "/Logs/BRENZO"; }  // the main program's log folder

private:
    void setEnv(const char* name, const QString& value);

    QTemporaryDir m_dir;
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};
