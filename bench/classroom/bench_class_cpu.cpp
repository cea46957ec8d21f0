// CPU of the native class: the demo's own-line class (teacher and student video from the simulated SDK) in the real
// client, all its processes and the X server, on the X server DISPLAY names, at each frame rate; beside two peers in
// the same run, each a bare window of this program on the same X server, both streams at the same rate:
//   (a) the floor: the pictures already converted and scaled, drawn into the window's backing store and flushed;
//   (b) the tight pass (VideoPeers.h: one fused AVX2 pass from each I420 frame to the video's size, the widget's
//       pixels) straight into the backing store, then flushed.
// The class is sampled every second from its teacher's first frame: the first LUMO_BENCH_SETTLE_SECONDS are its
// start (reported apart), the LUMO_BENCH_SECONDS after them its steady state. Prints CPU seconds per second of class
// for each process and the busiest threads, the X server's, the per-second profile of the start, and the ratios.
//   LUMO_BENCH_SECONDS (20); LUMO_BENCH_SETTLE_SECONDS (25: past the teacher's first star); LUMO_BENCH_RATES ("15,30":
//   frames a second); LUMO_BENCH_VIDEO_SIZE ("321x241": the class's videos on a 1280 x 800 screen);
//   LUMO_BENCH_BUILD_DIR: the builds whose clients run one after the other, separated by ':' (this one when unset);
//   LUMO_BENCH_SHOT: a folder where a picture of the screen at the end of each class is saved (class-<rate>-0.png,
//   ...).
#include "../ClientRun.h"
#include "VideoPeers.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace clientrun;

namespace {

int setting(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

double cores(qint64 ns, double seconds)
{
    return double(ns) / 1e9 / seconds;
}

qint64 xNs(qint64 xPid)
{
    return xPid > 0 ? totalNs(sample(xPid)) : 0;
}

// Cores of a program and of the X server over one stretch.
struct Cost
{
    double program = 0;
    double x = 0;
    double total() const { return program + x; }
};

// A bare window showing two video streams side by side at a rate, drawn by the floor or the tight pass.
class BareVideoWindow : public QWindow
{
public:
    BareVideoWindow(bool tight, QSize video, int intervalMs)
        : m_tight(tight)
        , m_store(this)
    {
        m_yuv[0] = videopeer::testPicture(false);
        m_yuv[1] = videopeer::testPicture(true);
        m_rects[0] = QRect(QPoint(672, 229), video);
        m_rects[1] = QRect(QPoint(672, 229 + video.height() + 10), video);
        for (int i = 0; i < 2; ++i) {
            // The floor's pictures: converted and scaled once, here.
            m_pictures[i] = QImage(video, QImage::Format_RGB32);
            m_passes[i].run(m_yuv[i].data(), videopeer::kWidth, videopeer::kHeight, m_pictures[i]);
            m_region += m_rects[i];
        }
        resize(1280, 800);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { drawFrames(); });
    }

    void start() { m_timer.start(); }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed())
            return;
        m_store.resize(size());
        const QRect all(QPoint(), size());
        m_store.beginPaint(all);
        QPainter(m_store.paintDevice()).fillRect(all, Qt::black);
        m_store.endPaint();
        m_store.flush(all);
    }

private:
    void drawFrames()
    {
        if (!isExposed())
            return;
        m_store.beginPaint(m_region);
        auto* image = static_cast<QImage*>(m_store.paintDevice());
        const int stride = image->bytesPerLine();
        for (int i = 0; i < 2; ++i) {
            const QRect& r = m_rects[i];
            uchar* at = image->bits() + ptrdiff_t(r.y()) * stride + r.x() * 4;
            if (m_tight) {
                m_passes[i].run(
                    m_yuv[i].data(), videopeer::kWidth, videopeer::kHeight, at, stride, r.width(), r.height());
            } else {
                for (int y = 0; y < r.height(); ++y)
                    std::memcpy(at + ptrdiff_t(y) * stride, m_pictures[i].constScanLine(y), size_t(r.width()) * 4);
            }
        }
        m_store.endPaint();
        m_store.flush(m_region);
    }

    const bool m_tight;
    QBackingStore m_store;
    QTimer m_timer;
    std::vector<unsigned char> m_yuv[2];
    QImage m_pictures[2];
    videopeer::TightPass m_passes[2];
    QRect m_rects[2];
    QRegion m_region;
};

// The event loop for ms, sleeping between events.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// One peer for seconds, after a second of warming up.
Cost runPeer(bool tight, QSize video, int rate, int seconds, qint64 xPid)
{
    BareVideoWindow window(tight, video, 1000 / rate);
    window.show();
    runEventsFor(500);
    window.start();
    runEventsFor(1000);
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 a = totalNs(sample(self)), xa = xNs(xPid);
    QElapsedTimer t;
    t.start();
    runEventsFor(seconds * 1000);
    const double elapsed = double(t.nsecsElapsed()) / 1e9;
    Cost cost;
    cost.program = cores(totalNs(sample(self)) - a, elapsed);
    cost.x = cores(xNs(xPid) - xa, elapsed);
    return cost;
}

// The class at a rate in one build: the start and the steady state. Returns the steady state; nothing on failure.
bool runClass(const QString& build, const QString& root, int run, int rate, int settle, int seconds, qint64 xPid,
    const QString& shots, Cost& steady, Cost& start)
{
    const School school(build, QStringLiteral("native"));
    // The client reads the class's services from its own folder's configuration: it runs from a copy.
    const QString app = root + QString("/app%1").arg(run);
    const QString resources = copyApplication(build, app);
    if (resources.isEmpty() || !school.writeConfig(QStringLiteral(LUMO_SOURCE_DIR), resources)) {
        std::fprintf(stderr, "bench_class_cpu: no copy of the application folder of %s\n", qPrintable(build));
        return false;
    }
    QFile scenario(root + QString("/orvale%1.json").arg(run));
    if (!scenario.open(QIODevice::WriteOnly))
        return false;
    scenario.write(QString("{\"frameIntervalMs\": %1}").arg(1000 / rate).toUtf8());
    scenario.close();
    const QString home = root + QString("/home%1").arg(run);
    QProcessEnvironment env = school.clientEnvironment(home, resources);
    env.insert("LUMO_ORVALE_SCENARIO", scenario.fileName());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(clientProgram(app), QStringList());
    QByteArray output;
    if (!waitFor(program, output, "teacher video shown", 90000, home + "/.local/state/Logs/BRENZO")) {
        std::fprintf(stderr, "bench_class_cpu: no teacher video in the class\n%s\n", output.right(3000).constData());
        return false;
    }
    // A sample every second from the teacher's first frame.
    QElapsedTimer clock;
    clock.start();
    std::vector<Sample> samples { sample(program.processId()) };
    std::vector<qint64> x { xNs(xPid) };
    std::vector<double> at { 0 };
    for (int second = 1; second <= settle + seconds; ++second) {
        drain(program, int(second * 1000 - clock.elapsed()));
        samples.push_back(sample(program.processId()));
        x.push_back(xNs(xPid));
        at.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    const QByteArray title = QString("native class at %1 frames/s, %2").arg(rate).arg(build).toUtf8();
    std::printf("\n%s: cores in each second from the teacher's first frame (all its processes):\n ", title.constData());
    for (size_t i = 1; i < samples.size(); ++i)
        std::printf(" %.3f", cores(totalNs(samples[i]) - totalNs(samples[i - 1]), at[i] - at[i - 1]));
    std::printf("\n");
    const auto cost = [&](size_t from, size_t to, const char* what) {
        Cost c;
        const QByteArray name = title + ", " + what;
        c.program = report(name.constData(), samples[from], samples[to], at[to] - at[from]);
        c.x = cores(x[to] - x[from], at[to] - at[from]);
        std::printf("  %-60s %6.3f\n", "X server", c.x);
        return c;
    };
    start = cost(0, size_t(settle), "its start");
    steady = cost(size_t(settle), samples.size() - 1, "steady");
    if (!shots.isEmpty())
        QProcess::execute("import", { "-window", "root", shots + QString("/class-%1-%2.png").arg(rate).arg(run) });
    program.terminate();
    if (!program.waitForFinished(15000))
        program.kill();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_class_cpu: no X11 display (DISPLAY)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (!videopeer::tightPassRuns()) {
        std::fprintf(stderr, "bench_class_cpu: the tight pass needs AVX2\n");
        return 1;
    }
    const int seconds = setting("LUMO_BENCH_SECONDS", 20);
    const int settle = setting("LUMO_BENCH_SETTLE_SECONDS", 25);
    QList<int> rates;
    for (const QString& rate : qEnvironmentVariable("LUMO_BENCH_RATES", "15,30").split(',', Qt::SkipEmptyParts))
        rates << qMax(1, rate.toInt());
    const QStringList size = qEnvironmentVariable("LUMO_BENCH_VIDEO_SIZE", "321x241").split('x');
    const QSize video(size.value(0).toInt(), size.value(1).toInt());
    const QStringList builds = buildDir(LUMO_BUILD_DIR).split(':', Qt::SkipEmptyParts);
    const QString shots = qEnvironmentVariable("LUMO_BENCH_SHOT");
    const qint64 xPid = xServerPid();
    QTemporaryDir root;

    std::printf("bench_class_cpu: %d s of the native class after its first %d s, load average %s\n", seconds, settle,
        readFile("/proc/loadavg").left(15).constData());
    std::printf("X server: %s\n", xPid > 0 ? qPrintable(QString("process %1").arg(xPid)) : "not found, not counted");
    std::fflush(stdout);

    struct Row
    {
        int rate;
        QString build;
        Cost steady, start;
    };
    QList<Row> rows;
    int run = 0;
    for (const int rate : rates) {
        for (const QString& build : builds) {
            Row row { rate, build, {}, {} };
            if (!runClass(build, root.path(), run++, rate, settle, seconds, xPid, shots, row.steady, row.start))
                return 1;
            rows << row;
        }
    }
    QMap<int, QPair<Cost, Cost>> peers; // by rate: the floor, the tight pass
    for (const int rate : rates) {
        peers[rate].first = runPeer(false, video, rate, seconds, xPid);
        peers[rate].second = runPeer(true, video, rate, seconds, xPid);
    }

    std::printf("\ncores (the program's own + the X server's); peers: 2 streams of %dx%d frames shown at %dx%d\n",
        videopeer::kWidth, videopeer::kHeight, video.width(), video.height());
    for (const int rate : rates) {
        const Cost floor = peers[rate].first, tight = peers[rate].second;
        std::printf("\n%d frames/s:\n", rate);
        std::printf("  %-58s %6.4f + %6.4f = %6.4f\n", "(a) floor: pictures drawn into a bare window", floor.program,
            floor.x, floor.total());
        std::printf("  %-58s %6.4f + %6.4f = %6.4f\n", "(b) tight pass into a bare window", tight.program, tight.x,
            tight.total());
        for (const Row& row : rows) {
            if (row.rate != rate)
                continue;
            std::printf("  client %-51s %6.4f + %6.4f = %6.4f: %5.2f x (a), %5.2f x (b)\n",
                qPrintable(row.build + ", steady"), row.steady.program, row.steady.x, row.steady.total(),
                floor.total() > 0 ? row.steady.total() / floor.total() : 0.0,
                tight.total() > 0 ? row.steady.total() / tight.total() : 0.0);
            std::printf("  client %-51s %6.4f + %6.4f = %6.4f\n",
                qPrintable(row.build + QString(", first %1 s").arg(settle)), row.start.program, row.start.x,
                row.start.total());
        }
    }
    return 0;
}
