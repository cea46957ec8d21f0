#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The restart after a cache clearing: "ClearCache" first, every other argument once.
QStringList restartArgumentsForClearCache(const QStringList& kept);

// Starts a program detached; tests replace it.
using RestartLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void setRestartLauncher(RestartLauncher launcher);
bool launchDetached(const QString& program, const QStringList& arguments);
