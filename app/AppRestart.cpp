/*
 * Builds the restart's argument list and starts programs through a replaceable launcher, or
 * through QProcess when none is set.
 */
#include "AppRestart.h"

#include <QProcess>

namespace {
RestartLauncher& launcher()
{
    static RestartLauncher l;
    return l;
}
} // namespace

QStringList restartArgumentsForClearCache(const QStringList& kept)
{
    QStringList args = kept;
    // removeDuplicates() keeps the first occurrence, so [a, ClearCache, a] becomes [ClearCache,
    // a].
    args.prepend(QStringLiteral("ClearCache"));
    args.removeDuplicates();
    return args;
}

void setRestartLauncher(RestartLauncher l)
{
    launcher() = std::move(l);
}

bool launchDetached(const QString& program, const QStringList& arguments)
{
    if (launcher())
        return launcher()(program, arguments);
    return QProcess::startDetached(program, arguments);
}
