// CPU of the native class: the demo's own-line class (teacher and student video from the simulated SDK) in the real
// client, all its processes, for a fixed time on the X server DISPLAY names; beside the video alone measured in the
// same run: 30 frames a second of the lean paint (LeanPaint.h) at the classroom's 371 x 279. Prints CPU seconds per
// second of class for each process, the busiest threads, the total and its ratio to the video alone, and each
// process's CPU and context switches per frame.
//   LUMO_BENCH_SECONDS (20): the measured time; LUMO_BENCH_BUILD_DIR: the builds whose clients run one after the
//   other, separated by ':' (this one when unset); LUMO_BENCH_SHOT: a folder where a picture of the screen at the
//   end of each class is saved (class-0.png, ...).
#include "../ClientRun.h"
#include "LeanPaint.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace clientrun;

namespace {

constexpr int kFramesPerSecond = 30;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The lean paint's CPU time per frame at the classroom's size, in seconds (the best of three rounds).
double leanPaintSeconds()
{
    const std::vector<unsigned char> yuv = leanpaint::testPicture();
    QImage rgb(leanpaint::kWidth, leanpaint::kHeight, QImage::Format_RGB32);
    QImage target(371, 279, QImage::Format_ARGB32_Premultiplied);
    double best = 1;
    for (int round = 0; round < 3; ++round) {
        const double start = threadSeconds();
        int paints = 0;
        while (threadSeconds() - start < 0.5) {
            leanpaint::paint(yuv.data(), rgb, target);
            ++paints;
        }
        best = std::min(best, (threadSeconds() - start) / paints);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_class_cpu: no X11 display (DISPLAY)\n");
        return 1;
    }
    // The lean paint draws offscreen; the client gets the X server.
    std::vector<char*> args(argv, argv + argc);
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    args.push_back(platform);
    args.push_back(offscreen);
    int count = static_cast<int>(args.size());
    QGuiApplication app(count, args.data());
    const int seconds
        = qEnvironmentVariableIsSet("LUMO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("LUMO_BENCH_SECONDS") : 20;
    const QStringList builds = buildDir(LUMO_BUILD_DIR).split(':', Qt::SkipEmptyParts);
    const QString shots = qEnvironmentVariable("LUMO_BENCH_SHOT");
    QTemporaryDir root;

    const double paint = leanPaintSeconds();
    const double video = kFramesPerSecond * paint;
    std::printf("bench_class_cpu: %d s of the native class, load average %s\n", seconds,
        readFile("/proc/loadavg").left(15).constData());
    std::printf("video alone: %d frames/s x lean paint %.0f us at 371x279 = %.4f cores\n", kFramesPerSecond,
        paint * 1e6, video);
    std::fflush(stdout);

    QList<QPair<QString, double>> totals;
    QStringList perProcess;
    for (const QString& build : builds) {
        const int run = static_cast<int>(totals.size());
        const School school(build, QStringLiteral("native"));
        // The client reads the class's services from its own folder's configuration: it runs from a copy.
        const QString app = root.path() + QString("/app%1").arg(run);
        const QString resources = copyApplication(build, app);
        if (resources.isEmpty() || !school.writeConfig(QStringLiteral(LUMO_SOURCE_DIR), resources)) {
            std::fprintf(stderr, "bench_class_cpu: no copy of the application folder of %s\n", qPrintable(build));
            return 1;
        }
        const QString home = root.path() + QString("/home%1").arg(run);
        QProcess program;
        program.setProcessEnvironment(school.clientEnvironment(home, resources));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(clientProgram(app), QStringList());
        QByteArray output;
        if (!waitFor(program, output, "teacher video shown", 90000, home + "/.local/state/Logs/BRENZO")) {
            std::fprintf(
                stderr, "bench_class_cpu: no teacher video in the class\n%s\n", output.right(3000).constData());
            return 1;
        }
        drain(program, 5000); // the class settles: slides, devices, the student's camera
        const Sample a = sample(program.processId());
        drain(program, seconds * 1000);
        const Sample b = sample(program.processId());
        const QByteArray title = "native class, " + build.toUtf8();
        QMap<QString, double> cores;
        totals.append({ build, report(title.constData(), a, b, seconds, &cores) });
        QMap<QString, qint64> switches;
        // Threads that lived through the whole time (a thread's switches end with it).
        for (auto it = b.switches.begin(); it != b.switches.end(); ++it) {
            if (a.switches.contains(it.key()))
                switches[it.key().section(' ', 1).section('/', 0, 0)] += it.value() - a.switches.value(it.key());
        }
        QString line = build + ":";
        for (auto it = cores.begin(); it != cores.end(); ++it)
            line += QString("\n    %1 %2 cores, %3 context switches a frame")
                        .arg(it.key(), -40)
                        .arg(it.value(), 0, 'f', 4)
                        .arg(double(switches.value(it.key())) / seconds / kFramesPerSecond, 0, 'f', 2);
        perProcess << line;
        if (!shots.isEmpty())
            QProcess::execute("import", { "-window", "root", shots + QString("/class-%1.png").arg(run) });
        program.terminate();
        if (!program.waitForFinished(15000))
            program.kill();
    }
    std::printf("\nper process (%d frames a second):\n", kFramesPerSecond);
    for (const QString& line : perProcess)
        std::printf("  %s\n", qPrintable(line));
    std::printf("\nvideo alone %.4f cores\n", video);
    for (const auto& total : totals)
        std::printf("  %-60s %6.3f cores, %5.2f x the video alone\n", qPrintable(total.first), total.second,
            video > 0 ? total.second / video : 0.0);
    return 0;
}
