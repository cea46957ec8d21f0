#pragma once
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Measures the load of the computer and of this program and writes it as the page's "systemInfoCallBack" JSON
// text. Reading the kernel figures (readSample) is kept apart from the computation (update), which is a pure
// function of the previous state and a new sample.
class LMSystemInfo
{
public:
    // One reading of the kernel figures. A part whose reading failed has its valid flag false.
    struct Sample
    {
        bool threadsValid = false;
        qint64 clockTicks = 0; // monotonic time in clock ticks
        qint64 processStartTicks = 0; // start of this process, same clock
        qint64 ticksPerSecond = 100;
        std::map<qint64, quint64> threadTicks; // thread id -> user + system ticks
        int coreCount = 0; // 0: unknown
        bool cpuValid = false;
        std::vector<std::array<quint32, 4>> cpuTicks; // per processor: user, system, idle, nice
        bool memValid = false;
        quint64 memTotalBytes = 0;
        quint64 memFreeBytes = 0;
        bool rssValid = false;
        quint64 rssBytes = 0;
        bool netValid = false;
        quint32 rxBytes = 0; // received bytes of up, non-loopback interfaces, 32-bit sum
        quint64 cpuHz = 0;
        std::string cpuModel;
    };

    // What one measurement keeps for the next one.
    struct State
    {
        bool hasCpu = false;
        std::vector<std::array<quint32, 4>> cpuTicks;
        bool hasThreads = false;
        qint64 clockTicks = 0;
        std::map<qint64, quint64> threadTicks;
        quint32 rxTotal = 0;
    };

    // The report's values.
    struct Figures
    {
        double coreCount = 0;
        double deviceCpuUsage = 0;
        double appCpuUsage = 0;
        double deviceMemory = 0;
        double deviceMemoryUsage = 0;
        double appMemory = 0;
        double appMemoryUsage = 0;
        double networkSpeed = 0;
        char cpuModel[56] = {};
        double cpuFrequency = 0;
        double ramMemory = 0;
    };

    LMSystemInfo() = default;

    // Measures and returns the JSON text (UTF-8).
    std::string GetSystemInfo();

    const Figures& figures() const { return m_figures; }

    // Pure steps.
    static void update(State& state, const Sample& sample, Figures& figures);
    static std::string formatReport(const Figures& figures);

    // Parsers of the kernel texts.
    static std::vector<std::array<quint32, 4>> parseProcStat(const QString& text);
    static bool parseMeminfo(const QString& text, quint64& totalBytes, quint64& freeBytes);
    // flagsOf gives an interface's flags (IFF_*); interfaces whose flags lack both up and running are skipped.
    static bool parseNetDev(const QString& text, const std::function<unsigned(const QString&)>& flagsOf, quint32& rx);
    static void parseCpuInfo(const QString& text, std::string& model, quint64& hz);
    // User + system ticks of a /proc/<pid>/task/<tid>/stat line, or the start time (field 22) when start is set.
    static bool parseTaskStat(const QString& text, quint64& ticks, quint64* startTicks = nullptr);

    static Sample readSample();

private:
    static void updateCpuUsage(State& state, const Sample& sample, Figures& figures);
    static void updateMemoryUsage(const Sample& sample, Figures& figures);
    static void updateNetWorkSpeed(State& state, const Sample& sample, Figures& figures);

    Figures m_figures;
};
