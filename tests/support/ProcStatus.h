#pragma once
// A memory figure of a running process from /proc, for tests and benchmarks (header only).
#include <QByteArray>
#include <QFile>
#include <QString>

// The value in kB of the line "<field>:" in /proc/<pid>/<file> ("status": VmRSS, VmSize; "smaps_rollup": Pss);
// 0 when it cannot be read.
inline long long procFieldKb(qint64 pid, const char* file, const char* field)
{
    QFile in(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : in.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
