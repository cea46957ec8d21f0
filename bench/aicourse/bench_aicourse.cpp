// CPU of the AI course: the demo's AI lesson in the real client (all its processes) for a fixed time, beside the same
// lesson page in a bare WebKitGTK window fed the same frames by a script (bench_bare_webkit, bare-bridge.js), in the
// same run on the X server DISPLAY names. Prints CPU seconds per second of lesson for each process and the busiest
// threads, and the ratio of the client to the bare page.
//   LUMO_BENCH_SECONDS (20): the measured time; LUMO_BENCH_RENDERINGS ("auto,gpu"): the client's runs, each with
//   LUMO_WEB_RENDERING set to it ("auto" leaves the choice to the client).
#include "../BenchHome.h"
#include "../ClientRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace clientrun;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_aicourse: no X11 display (DISPLAY)\n");
        return 1;
    }
    const int seconds
        = qEnvironmentVariableIsSet("LUMO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("LUMO_BENCH_SECONDS") : 20;
    const QStringList renderings
        = QString::fromUtf8(qgetenv("LUMO_BENCH_RENDERINGS").isEmpty() ? "auto,gpu" : qgetenv("LUMO_BENCH_RENDERINGS"))
              .split(',', Qt::SkipEmptyParts);
    const QString build = buildDir(LUMO_BUILD_DIR);
    QTemporaryDir root;

    // The school takes the AI-course road by itself; its teacher says one line and stays.
    const School school(build, QStringLiteral("aicourse"));
    const QString base = school.base();
    school.writeConfig(QStringLiteral(LUMO_SOURCE_DIR), root.path() + "/Resources");
    QFile scenario(root.path() + "/nimbra.json");
    scenario.open(QIODevice::WriteOnly);
    scenario.write(R"({"teacherMs": 500, "lessonMs": 600000, "lesson": ["Hello! Today we count apples.", "Bye."]})");
    scenario.close();

    std::printf("bench_aicourse: %d s of the AI lesson, load average %s", seconds,
        readFile("/proc/loadavg").left(15).constData());
    std::printf("\n");
    int run = 0;
    double client = 0;
    for (const QString& rendering : renderings) {
        const QString home = root.path() + QString("/home%1").arg(run++);
        QProcessEnvironment env = school.clientEnvironment(home, root.path() + "/Resources");
        env.insert("LUMO_NIMBRA_SCENARIO", scenario.fileName());
        env.insert("LUMO_BROWSER_ENGINE", "webkit");
        if (rendering != QLatin1String("auto"))
            env.insert("LUMO_WEB_RENDERING", rendering);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(clientProgram(build), QStringList());
        QByteArray output;
        const QString logs = home + "/.local/state/Logs/BRENZO";
        if (!waitFor(program, output, "/aicourse/", 60000, logs)) {
            std::fprintf(
                stderr, "bench_aicourse: the client did not open the AI lesson\n%s\n", output.right(2000).constData());
            return 1;
        }
        drain(program, 5000); // entering, devices, the teacher
        const QRegularExpression chosen("web rendering: [^\n]*");
        const QString line = chosen.match(QString::fromUtf8(output + logText(logs))).captured(0);
        const Sample a = sample(program.processId());
        drain(program, seconds * 1000);
        const Sample b = sample(program.processId());
        const QByteArray title = "client, LUMO_WEB_RENDERING=" + rendering.toUtf8()
            + (line.isEmpty() ? QByteArray() : " (" + line.toUtf8() + ")");
        const double total = report(title.constData(), a, b, seconds);
        if (rendering == renderings.first())
            client = total;
        program.terminate();
        if (!program.waitForFinished(15000))
            program.kill();
    }

    // The same page in a bare WebKitGTK window, at its default rendering and drawn in software.
    double bare = 0, bareSoftware = 0;
    for (const bool software : { false, true }) {
        QProcess peer;
        peer.setProcessEnvironment(benchHomeEnvironment(root.path() + QString("/bare%1").arg(software)));
        peer.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args { base + "/aicourse/", QString::number(seconds + 10), "--script",
            QStringLiteral(LUMO_SOURCE_DIR) + "/bench/aicourse/bare-bridge.js" };
        if (software)
            args << "--software";
        peer.start(build + "/bench/bench_bare_webkit", args);
        QByteArray output;
        if (!waitFor(peer, output, "loaded", 30000)) {
            std::fprintf(stderr, "bench_aicourse: the bare page did not load\n%s\n", output.constData());
            return 1;
        }
        drain(peer, 5000);
        const Sample a = sample(peer.processId());
        drain(peer, seconds * 1000);
        const Sample b = sample(peer.processId());
        const double total
            = report(software ? "bare WebKitGTK page, drawn in software" : "bare WebKitGTK page, default rendering", a,
                b, seconds);
        (software ? bareSoftware : bare) = total;
        peer.kill();
        peer.waitForFinished(5000);
    }
    std::printf("\nclient (%s) / bare page: %.2f at its default rendering, %.2f drawn in software\n",
        qPrintable(renderings.first()), bare > 0 ? client / bare : 0.0, bareSoftware > 0 ? client / bareSoftware : 0.0);
    return 0;
}
