#pragma once
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment of a program the benches start in a home of its own, h (its XDG folders made).
inline QProcessEnvironment benchHomeEnvironment(const QString& h)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* d : { "/.local/share", "/.local/state", "/.config", "/.cache", "/.run" })
        QDir().mkpath(h + d);
    QFile::setPermissions(h + "/.run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", h);
    env.insert("XDG_DATA_HOME", h + "/.local/share");
    env.insert("XDG_STATE_HOME", h + "/.local/state");
    env.insert("XDG_CONFIG_HOME", h + "/.config");
    env.insert("XDG_CACHE_HOME", h + "/.cache");
    env.insert("XDG_RUNTIME_DIR", h + "/.run");
    return env;
}
