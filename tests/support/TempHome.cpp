/*
 * Creates the folders first and then redirects the environment to them, saving each variable's
 * earlier state in m_saved for the destructor to put back.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

TempHome::TempHome()
{
    for (const QString& d : {appSupport(), library(), desktop(), config(), cache(), runtime()})
        QDir().mkpath(d);
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", path());
    setEnv("XDG_DATA_HOME", appSupport());
    setEnv("XDG_STATE_HOME", library());
    setEnv("XDG_CONFIG_HOME", config());
    setEnv("XDG_CACHE_HOME", cache());
    setEnv("XDG_DESKTOP_DIR", desktop());
    setEnv("XDG_RUNTIME_DIR", runtime());
}

TempHome::~TempHome()
{
    for (const auto& [name, old] : m_saved) {
        // A variable that was unset is removed again, not left as an empty string.
        if (old.first)
            setenv(name.c_str(), old.second.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void TempHome::setEnv(const char* name, const QString& value)
{
    // Only the first change saves the old value, so setting a name twice still restores the
    // original.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name);
        m_saved[name] = {old != nullptr, old ? std::string(old) : std::string()};
    }
    setenv(name, value.toLocal8Bit().constData(), 1);
}
