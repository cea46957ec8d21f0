// Frames and framed messages between the main program and the real brenzosdk with the simulated SDK, and the
// raw limits of the same machine: one 115472-byte copy, one echo over a bare local socket.
#include "OrvaleFrameRecord.h"
#include "OrvaleProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kBrenzosdk = LUMO_BUNDLE_DIR "/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk";
// A chat line as the classroom sends it, and as the SDK hands it back inside a signal message.
const char* const kChatText = "{\"cmd\":\"SEND_CHAT_MSG\",\"msg\":\"Teacher, I finished page 3 of the workbook. "
                              "Can we go on with the next exercise now?\"}";

long long monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Counters
{
    long frames = 0;
    std::vector<long long> latencyNs;
    int coreOk = 0;
    int teacher = 0;
    long echoes = 0;
};
Counters s_counters;

// The simulated SDK stamps each frame's first bytes with its callback's CLOCK_MONOTONIC time in ns (stampFrames).
void onVideo(int, const char*, const char*, char* data, unsigned size, int, int, int)
{
    ++s_counters.frames;
    double stamp = 0;
    if (data && size >= sizeof stamp) {
        std::memcpy(&stamp, data, sizeof stamp);
        s_counters.latencyNs.push_back(monotonicNs() - static_cast<long long>(stamp));
    }
}
void onCore(int, int, const char* json)
{
    if (std::strstr(json, "CORE_INIT_SUCCESS"))
        ++s_counters.coreOk;
}
void onSignal(int, int, const char* json)
{
    if (std::strstr(json, "TEACHER_ROOM_ENTER"))
        ++s_counters.teacher;
    else if (std::strstr(json, "SIGNAL_ECHO"))
        ++s_counters.echoes;
}

// Runs the event loop until done or ms are over; between events it sleeps in the loop, as the client does.
bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    QTimer end; // wakes the loop when the time is over
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    end.start(ms);
    while (!done()) {
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One child with a scenario; the room is entered and the teacher is in.
class Child
{
public:
    explicit Child(const QByteArray& scenario)
    {
        QFile f(m_dir.path() + "/scenario.json");
        f.open(QIODevice::WriteOnly);
        f.write(scenario);
        f.close();
        qputenv("LUMO_ORVALE_SCENARIO", QFile::encodeName(f.fileName()));
        s_counters = Counters();
        m_proxy = OrvaleProxy::getInstance();
        m_proxy->setProgramPath(kBrenzosdk);
        m_proxy->registerCoreCommonCallBack(m_core, onCore);
        m_proxy->registerSignalCommonCallBack(m_core, onSignal);
        m_proxy->initCore(m_core, 0, "{\"LINE\":3}");
        m_ok = pumpUntil([] { return s_counters.coreOk > 0; });
        m_proxy->startRoom(m_core, "{}");
        m_ok = m_ok && pumpUntil([] { return s_counters.teacher > 0; });
    }
    ~Child()
    {
        m_proxy->registerVideoDataCallBack(m_core, nullptr);
        m_proxy->destroyCore(m_core);
        qunsetenv("LUMO_ORVALE_SCENARIO");
    }
    bool ok() const { return m_ok; }
    OrvaleProxy* proxy() const { return m_proxy; }
    int core() const { return m_core; }

private:
    QTemporaryDir m_dir;
    OrvaleProxy* m_proxy = nullptr;
    int m_core = 124;
    bool m_ok = false;
};

void openCameras(const Child& child)
{
    child.proxy()->setCameraCtrl(child.core(), "{\"action\":\"devicectrl\",\"devicestatus\":true,\"preview\":true}");
    child.proxy()->setCameraCtrl(child.core(), "{\"action\":\"devicectrl\",\"devicestatus\":true,\"setting\":true}");
}

// Frames per second through the whole path and the median latency from the SDK's callback in the child to the
// parent's callback. range(0): streams; range(1): the SDK's frame interval in ms (0 = as fast as it can).
void BM_Frames(benchmark::State& state)
{
    const int streams = static_cast<int>(state.range(0));
    const QByteArray scenario = QString("{\"teacherJoinMs\":0,\"frameIntervalMs\":%1,\"stampFrames\":true,"
                                        "\"staticPicture\":true,\"audioIntervalMs\":1000}")
                                    .arg(state.range(1))
                                    .toUtf8();
    Child child(scenario);
    if (!child.ok()) {
        state.SkipWithError("the child did not enter the room");
        return;
    }
    child.proxy()->registerVideoDataCallBack(child.core(), onVideo);
    if (streams == 3)
        openCameras(child);
    pumpUntil([] { return s_counters.frames >= 20; });
    for (auto _ : state) {
        s_counters.frames = 0;
        s_counters.latencyNs.clear();
        QElapsedTimer t;
        t.start();
        pumpUntil([] { return false; }, 1000);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        std::vector<long long> lat = s_counters.latencyNs;
        std::sort(lat.begin(), lat.end());
        state.counters["fps"] = s_counters.frames / (t.nsecsElapsed() / 1e9);
        state.counters["median_latency_us"] = lat.empty() ? 0.0 : lat[lat.size() / 2] / 1000.0;
    }
}
BENCHMARK(BM_Frames)
    ->Args({ 1, 0 })
    ->Args({ 3, 0 })
    ->Args({ 1, 33 })
    ->Args({ 3, 33 })
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Framed messages both ways: each command to the child comes back from the SDK as a signal message.
// range(0) = 1: one at a time (round trips); otherwise a batch of that many in flight.
void BM_Messages(benchmark::State& state)
{
    Child child("{\"teacher\":false,\"echoSignal\":true}");
    if (!child.ok()) {
        pumpUntil([] { return s_counters.coreOk > 0; });
    }
    const long batch = state.range(0);
    long total = 0;
    for (auto _ : state) {
        s_counters.echoes = 0;
        for (long i = 0; i < batch; ++i)
            child.proxy()->sendSignalMessage(child.core(), kChatText);
        pumpUntil([&] { return s_counters.echoes >= batch; });
        total += batch * 2;
    }
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Messages)->Arg(1)->Arg(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Raw limit of a frame: one copy of a whole record.
void BM_RawRecordCopy(benchmark::State& state)
{
    std::vector<char> a(kOrvaleFrameRecordSize, 1), b(kOrvaleFrameRecordSize);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["copies_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawRecordCopy);

// Raw limit of a message: a bare local-socket echo of a framed text of the same size as a signal message.
void BM_RawSocketEcho(benchmark::State& state)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    const size_t size = 420;
    std::thread echo([fd = fds[1], size] {
        std::vector<char> buf(size);
        for (;;) {
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fd, buf.data() + got, size - got);
                if (n <= 0)
                    return;
                got += static_cast<size_t>(n);
            }
            if (::write(fd, buf.data(), size) != static_cast<ssize_t>(size))
                return;
        }
    });
    std::vector<char> msg(size, 'm'), reply(size);
    const long batch = state.range(0);
    long total = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            if (::write(fds[0], msg.data(), size) != static_cast<ssize_t>(size))
                break;
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fds[0], reply.data() + got, size - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
        }
        total += batch * 2;
    }
    ::shutdown(fds[0], SHUT_RDWR);
    ::close(fds[0]);
    echo.join();
    ::close(fds[1]);
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSocketEcho)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
