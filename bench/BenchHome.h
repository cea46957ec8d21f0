#pragma once
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment of a program the benches start in a home of its own, h (its XDG folders made). GStreamer's plugin
// registry is copied from the user's cache when there is one, as a user's client finds it: a home without it makes
// the first sound scan every plugin (about half a second of CPU), which is no part of what the benches measure.
inline QProcessEnvironment benchHomeEnvironment(const QString& h)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* d : { "/.local/share", "/.local/state", "/.config", "/.cache", "/.run" })
        QDir().mkpath(h + d);
    const QString registries = env.value("XDG_CACHE_HOME", QDir::homePath() + "/.cache") + "/gstreamer-1.0";
    for (const QString& name : QDir(registries).entryList({ "registry.*.bin" }, QDir::Files)) {
        QDir().mkpath(h + "/.cache/gstreamer-1.0");
        QFile::copy(registries + "/" + name, h + "/.cache/gstreamer-1.0/" + name);
    }
    QFile::setPermissions(h + "/.run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", h);
    env.insert("XDG_DATA_HOME", h + "/.local/share");
    env.insert("XDG_STATE_HOME", h + "/.local/state");
    env.insert("XDG_CONFIG_HOME", h + "/.config");
    env.insert("XDG_CACHE_HOME", h + "/.cache");
    env.insert("XDG_RUNTIME_DIR", h + "/.run");
    return env;
}
