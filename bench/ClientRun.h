#pragma once
// The real client run under the benches' own conditions: the demo school on free ports, the client's configuration
// pointed at it, and CPU samples of a process tree from /proc.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace clientrun {

QByteArray readFile(const QString& path);

// The time each process and each thread of a process and everything below it ran, in ns (the threads living at
// the sample); keys "pid name" and "pid name/thread".
struct Sample
{
    QMap<QString, qint64> processes;
    QMap<QString, qint64> threads;
    QMap<QString, qint64> switches; // context switches of each thread, keys "pid name/tid"
};
Sample sample(qint64 root);

// Prints the CPU of each process and the five busiest threads between two samples; returns the total in cores.
// Each process's cores go into perProcess (by name) when it is given.
double report(
    const char* title, const Sample& a, const Sample& b, double seconds, QMap<QString, double>* perProcess = nullptr);

// The time all processes of a sample ran, in ns.
qint64 totalNs(const Sample& s);

// The X server process drawing on DISPLAY (Xvfb, Xorg, ...) when it runs on this machine, else 0.
qint64 xServerPid();

quint16 freePort();

// Every log file of a folder, concatenated.
QByteArray logText(const QString& folder);

// Waits until the process's output, or the log files in logFolder, have the text (or the time is over); out gets
// the output and the logs.
bool waitFor(QProcess& p, QByteArray& out, const QByteArray& text, int ms, const QString& logFolder = QString());

// Keeps reading a process's output for ms, so that it never blocks on a full pipe.
void drain(QProcess& p, int ms);

// The build whose programs run: LUMO_BENCH_BUILD_DIR, else the bench's own build.
QString buildDir(const char* ownBuild);

// The demo school taking road (DEMO_ENTER) by itself, on free ports.
class School
{
public:
    School(const QString& build, const QString& road);
    ~School();
    QString base() const { return m_base; }
    // The shipped configuration (from the source tree) with every service at the school, as folder/config.json.
    bool writeConfig(const QString& sourceDir, const QString& folder) const;
    // A client's environment in home h: its keys in memory, its resources folder, the school as start page, xcb.
    QProcessEnvironment clientEnvironment(const QString& h, const QString& resources) const;

private:
    QProcess m_process;
    QString m_base;
};

// The client's program in a build.
QString clientProgram(const QString& build);

// A copy of the build's application folder in folder (the client reads its configuration from its own folder);
// returns the copy's Resources folder, empty when the copy failed.
QString copyApplication(const QString& build, const QString& folder);

} // namespace clientrun
