/*
 * Measures processor, memory and network use from the kernel's text files and reports them as one
 * JSON string. GetSystemInfo takes a sample, update turns it into figures, and formatReport writes
 * them out. Usage values are differences between two samples, so the previous counters are kept in
 * State. A part that could not be read is marked invalid in the sample, and its figures then keep
 * their earlier values. The parse functions work on plain text and touch no files themselves.
 */
#include "LMSystemInfo.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A kernel text read with plain calls (no status calls of its own); with untilBlankLine, only up to the first
// blank line: the kernel then makes only the first record of a file such as /proc/cpuinfo.
QString readText(const QString& path, bool untilBlankLine = false)
{
    // A file that cannot be opened gives an empty text, which the parsers then turn down, so no
    // separate error path is needed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    QByteArray text;
    char piece[4096];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        // A signal may interrupt the read before any data arrives; that is no end of file, so it
        // is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(piece, static_cast<int>(n));
        // The search covers the whole text and not just the new piece, because the two newlines
        // may fall into different reads.
        const int blank = untilBlankLine ? text.indexOf("\n\n") : -1;
        if (blank >= 0) {
            // Keeps the newline that ends the record's last line.
            text.truncate(blank + 1);
            break;
        }
    }
    ::close(fd);
    return QString::fromUtf8(text);
}

// The names of a folder's entries that are folders, without a status call per entry.
QStringList folders(const char* path)
{
    QStringList names;
    DIR* dir = ::opendir(path);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        // Relies on the type stored in the directory entry; an entry whose file system reports no
        // type is left out. The name is copied because the next readdir may overwrite it.
        if (entry->d_type == DT_DIR && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QString::fromLatin1(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// QString::number ignores the user's locale, so the decimal sign is a point, as JSON needs.
QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

QString jsonEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Fills %1 .. %11 in one pass: a value is never scanned for places again.
QString fillPlaces(const QString& pattern, const QStringList& values)
{
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            int number = pattern.at(i + 1).digitValue();
            int used = 1;
            if (i + 2 < pattern.size() && pattern.at(i + 2).isDigit()) {
                // Two digits are taken together only if that many values exist. With 11 values
                // "%10GHz" uses value 10, while "%12" would be value 1 followed by the character
                // 2.
                const int two = number * 10 + pattern.at(i + 2).digitValue();
                if (two >= 1 && two <= values.size()) {
                    number = two;
                    used = 2;
                }
            }
            if (number >= 1 && number <= values.size()) {
                out += values.at(number - 1);
                // Moves to the last digit; the loop's own step then goes past it. A percent sign
                // without a valid number is copied as it is.
                i += used;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::string LMSystemInfo::GetSystemInfo()
{
    // One caller at a time (the main window's timer on the GUI thread); the samples are process-wide.
    static State state;
    update(state, readSample(), m_figures);
    return formatReport(m_figures);
}

// The three parts do not depend on one another. The frequency goes from hertz to gigahertz, so
// 2400000000 becomes 2.4.
void LMSystemInfo::update(State& state, const Sample& sample, Figures& figures)
{
    updateCpuUsage(state, sample, figures);
    updateMemoryUsage(sample, figures);
    updateNetWorkSpeed(state, sample, figures);
    figures.cpuFrequency = static_cast<double>(sample.cpuHz) / 1e9;
    // Clearing first and copying one byte less than the size keeps the name terminated even when
    // it is cut.
    std::memset(figures.cpuModel, 0, sizeof(figures.cpuModel));
    std::strncpy(figures.cpuModel, sample.cpuModel.c_str(), sizeof(figures.cpuModel) - 1);
}

// Sets two figures: the process's use, summed over its threads, and the average load of the
// processors. Without thread data it returns at once and leaves both untouched.
void LMSystemInfo::updateCpuUsage(State& state, const Sample& sample, Figures& figures)
{
    if (!sample.threadsValid)
        return;
    // The first measurement counts from the start of the process, later ones from the previous measurement.
    const qint64 since = state.hasThreads ? state.clockTicks : sample.processStartTicks;
    const qint64 interval = sample.clockTicks - since;
    // If no tick has passed there is nothing to divide by, and the state also stays, so the next
    // call measures from the older sample.
    if (interval > 0) {
        float sum = 0;
        for (const auto& [tid, ticks] : sample.threadTicks) {
            // A thread that appeared since the last sample starts from 0, so its whole time
            // counts.
            quint64 before = 0;
            if (state.hasThreads) {
                const auto it = state.threadTicks.find(tid);
                if (it != state.threadTicks.end())
                    before = it->second;
            }
            // A thread with 50 new ticks in an interval of 200 adds 25 percent. The sum is not
            // divided by the cores, so several busy threads can exceed 100. The comparison keeps a
            // count that went down from wrapping to a huge number.
            if (ticks > before)
                sum += static_cast<float>(static_cast<double>(ticks - before) / static_cast<double>(interval) * 100.0);
        }
        figures.appCpuUsage = sum;
        state.hasThreads = true;
        state.clockTicks = sample.clockTicks;
        // Replacing the map as a whole drops threads that have ended.
        state.threadTicks = sample.threadTicks;
    }

    const int cores = sample.coreCount > 0 ? sample.coreCount : 1;
    figures.coreCount = cores;

    if (!sample.cpuValid)
        return;
    float loads = 0;
    // Limited by both the core count and the entries that were read, so the index stays in range.
    const size_t count = std::min(static_cast<size_t>(cores), sample.cpuTicks.size());
    for (size_t i = 0; i < count; ++i) {
        const auto& now = sample.cpuTicks[i];
        // The order is user, system, idle, nice, as parseProcStat stores it; busy is everything
        // but index 2.
        quint32 busy = now[0] + now[1] + now[3];
        quint32 idle = now[2];
        // The unsigned subtraction still gives the right difference after a counter has wrapped.
        // From busy 200 and idle 800 to busy 250 and idle 850, both differences are 50 and the
        // load is 50 percent. Without an earlier value the counters are used as they are.
        if (state.hasCpu && i < state.cpuTicks.size()) {
            const auto& before = state.cpuTicks[i];
            busy -= before[0] + before[1] + before[3];
            idle -= before[2];
        }
        // Added in 64 bits so that the sum of the two 32-bit values cannot wrap.
        const quint64 total = static_cast<quint64>(busy) + idle;
        if (total > 0)
            loads += static_cast<float>(busy) / static_cast<float>(total) * 100.0f;
    }
    // Divides by the number of cores, not by the entries found: loads of 50, 0, 0 and 0 on four
    // cores give 12.5.
    figures.deviceCpuUsage = loads / static_cast<float>(cores);
    state.hasCpu = true;
    state.cpuTicks = sample.cpuTicks;
}

void LMSystemInfo::updateMemoryUsage(const Sample& sample, Figures& figures)
{
    if (sample.memValid) {
        figures.deviceMemory = static_cast<double>(sample.memTotalBytes) / 1048576.0;
        if (sample.memTotalBytes > 0) {
            // Whatever is not free counts as used, the kernel's file cache included: 2 GB free of
            // 8 GB gives 75 percent.
            figures.deviceMemoryUsage
                = 100.0 - static_cast<float>(sample.memFreeBytes) / static_cast<float>(sample.memTotalBytes) * 100.0f;
        }
    }
    if (sample.rssValid)
        figures.appMemory = static_cast<double>(sample.rssBytes) / 1048576.0;
    // The total may come from an earlier sample if this one had none; the check prevents a
    // division by zero before the first valid one.
    if (figures.deviceMemory > 0)
        figures.appMemoryUsage = figures.appMemory * 100.0 / figures.deviceMemory;
    figures.ramMemory = figures.deviceMemory / 1024.0;
}

void LMSystemInfo::updateNetWorkSpeed(State& state, const Sample& sample, Figures& figures)
{
    if (!sample.netValid)
        return;
    // Zero stands for no earlier total, so the first sample just sets the starting point.
    if (state.rxTotal != 0) {
        const quint32 received = sample.rxBytes - state.rxTotal; // modulo 2^32: a wrapped counter still counts
        // The shift leaves whole mebibytes received since the previous valid sample: 5000000 bytes
        // give 4.
        figures.networkSpeed = static_cast<double>(received >> 20);
    }
    // Stored after the difference has been taken; the other way round the difference would be 0.
    state.rxTotal = sample.rxBytes;
}

// The values must be listed in the order of the numbered places in the pattern. The processor name
// is the one free text among them and is therefore escaped.
std::string LMSystemInfo::formatReport(const Figures& f)
{
    static const QString pattern = QStringLiteral(
        "{\"method\":\"systemInfoCallBack\",\"data\":{\"cpu_device_usage\":\"%1%\",\"cpu_app_usage\":\"%2%\","
        "\"cpu_core_size\" : %3,\"device_memory\" : \"%4MB\",\"app_memory\" : \"%5MB\",\"device_memory_usage\" : "
        "\"%6%\",\"app_memory_usage\" : \"%7%\",\"classroom_networkSpeed\" : %8,\"cpu_model\":\"%9\","
        "\"cpu_frequency\":\"%10GHz\",\"ram_memory\":\"%11GB\"},\"callId\": 0,\"errorNo\" : 0}");
    // Uses at most 55 bytes of the name and stops earlier at its terminator.
    const QString model = QString::fromUtf8(f.cpuModel, static_cast<int>(strnlen(f.cpuModel, 55)));
    const QStringList values { fixed2(f.deviceCpuUsage), fixed2(f.appCpuUsage),
        QString::number(f.coreCount, 'g', QLocale::FloatingPointShortest), fixed2(f.deviceMemory), fixed2(f.appMemory),
        fixed2(f.deviceMemoryUsage), fixed2(f.appMemoryUsage), fixed2(f.networkSpeed), jsonEscaped(model),
        fixed2(f.cpuFrequency), fixed2(f.ramMemory) };
    return fillPlaces(pattern, values).toStdString();
}

std::vector<std::array<quint32, 4>> LMSystemInfo::parseProcStat(const QString& text)
{
    // "cpuN user nice system idle ..." -> user, system, idle, nice (counters kept as 32-bit values).
    std::vector<std::array<quint32, 4>> result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        // Skips the plain "cpu" line, which is the sum over the processors and would count as one
        // more.
        if (parts.size() < 5 || !parts[0].startsWith(QLatin1String("cpu")) || parts[0] == QLatin1String("cpu"))
            continue;
        bool ok = true;
        quint64 v[4];
        // Stops at the first field that is not a number, and the line is then dropped as a whole.
        // "cpu0 100 5 30 900" is stored as 100, 30, 900, 5.
        for (int i = 0; i < 4 && ok; ++i)
            v[i] = parts[i + 1].toULongLong(&ok);
        if (!ok)
            continue;
        result.push_back({ static_cast<quint32>(v[0]), static_cast<quint32>(v[2]), static_cast<quint32>(v[3]),
            static_cast<quint32>(v[1]) });
    }
    return result;
}

// True only if both lines were found. The outputs are written as soon as a line matches, so they
// mean something only after a true result.
bool LMSystemInfo::parseMeminfo(const QString& text, quint64& totalBytes, quint64& freeBytes)
{
    bool haveTotal = false;
    bool haveFree = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const quint64 kib = parts[1].toULongLong(&ok);
        if (!ok)
            continue;
        if (parts[0] == QLatin1String("MemTotal:")) {
            // The file counts in units of 1024 bytes: 8000000 becomes 8192000000.
            totalBytes = kib * 1024;
            haveTotal = true;
        } else if (parts[0] == QLatin1String("MemFree:")) {
            freeBytes = kib * 1024;
            haveFree = true;
        }
    }
    return haveTotal && haveFree;
}

// Adds up the received bytes of the active interfaces, leaving out names that begin with "lo". The
// caller supplies the flags lookup, which keeps file access out of the parser. rx is written only
// on success.
bool LMSystemInfo::parseNetDev(const QString& text, const std::function<unsigned(const QString&)>& flagsOf, quint32& rx)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool any = false;
    quint32 total = 0;
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // The two heading lines have no colon and drop out here.
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        // Splitting after the colon also handles a counter written directly behind it, as in
        // "eth0:1234". The first field is the received bytes.
        const QStringList fields = line.mid(colon + 1).simplified().split(QLatin1Char(' '));
        bool ok = false;
        const quint64 bytes = fields.value(0).toULongLong(&ok);
        if (!ok || name.isEmpty())
            continue;
        // Set before the loopback check, so a machine with no other interface still gives a valid
        // total of 0.
        any = true;
        if (name.startsWith(QLatin1String("lo")))
            continue;
        // One of the two flags is enough; an interface is skipped when neither is set.
        if ((flagsOf(name) & (IFF_UP | IFF_RUNNING)) == 0)
            continue;
        total += static_cast<quint32>(bytes);
    }
    if (any)
        rx = total;
    return any;
}

// For each key the first usable line wins, and a missing key leaves its output as it was.
void LMSystemInfo::parseCpuInfo(const QString& text, std::string& model, quint64& hz)
{
    bool haveModel = false;
    bool haveHz = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (!haveModel && key == QLatin1String("model name")) {
            model = value.toStdString();
            haveModel = true;
        } else if (!haveHz && key == QLatin1String("cpu MHz")) {
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            // haveHz is set only after a good number, so an unreadable line does not block a later
            // one.
            if (ok) {
                hz = static_cast<quint64>(mhz * 1e6);
                haveHz = true;
            }
        }
    }
}

// Gives the user plus system time in clock ticks and, if startTicks is not null, the start time.
// The outputs may have been written even when the result is false.
bool LMSystemInfo::parseTaskStat(const QString& text, quint64& ticks, quint64* startTicks)
{
    // "pid (name) state ...": the name may hold spaces and parentheses, so fields count from the last ')'.
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return false;
    const QStringList fields = text.mid(close + 1).simplified().split(QLatin1Char(' '));
    // fields[0] is field 3 (state); utime is field 14, stime 15, starttime 22.
    if (fields.size() < 20)
        return false;
    bool okUser = false;
    bool okSystem = false;
    // The index is the field number minus 3: 14 and 15 become 11 and 12, and 22 becomes 19, which
    // is why 20 entries are needed.
    ticks = fields[11].toULongLong(&okUser) + fields[12].toULongLong(&okSystem);
    if (startTicks) {
        bool okStart = false;
        *startTicks = fields[19].toULongLong(&okStart);
        return okUser && okSystem && okStart;
    }
    return okUser && okSystem;
}

// Reads each source on its own and sets its valid flag, so one missing file does not spoil the
// other figures.
LMSystemInfo::Sample LMSystemInfo::readSample()
{
    Sample s;
    const long hz = sysconf(_SC_CLK_TCK);
    s.ticksPerSecond = hz > 0 ? hz : 100;

    const QStringList uptime = readText(QStringLiteral("/proc/uptime")).split(QLatin1Char(' '));
    bool uptimeOk = false;
    const double seconds = uptime.value(0).toDouble(&uptimeOk);
    quint64 selfTicks = 0;
    quint64 start = 0;
    // The start time is what is wanted here; the process's own tick total is not used, as the
    // threads are read one by one below.
    if (uptimeOk && parseTaskStat(readText(QStringLiteral("/proc/self/stat")), selfTicks, &start)) {
        // Uptime in seconds becomes ticks since boot, the same scale as the start time: 1234.5
        // seconds at 100 ticks give 123450. The two can then be subtracted in updateCpuUsage.
        s.clockTicks = static_cast<qint64>(seconds * static_cast<double>(s.ticksPerSecond));
        s.processStartTicks = static_cast<qint64>(start);
        const QStringList tasks = folders("/proc/self/task");
        for (const QString& tid : tasks) {
            quint64 ticks = 0;
            // A thread can end between the listing and this read; its text is then empty and it is
            // left out.
            if (parseTaskStat(readText(QStringLiteral("/proc/self/task/%1/stat").arg(tid)), ticks))
                s.threadTicks[tid.toLongLong()] = ticks;
        }
        s.threadsValid = !s.threadTicks.empty();
    }

    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Zero means unknown; updateCpuUsage then counts one core.
    s.coreCount = cores > 0 ? static_cast<int>(cores) : 0;
    s.cpuTicks = parseProcStat(readText(QStringLiteral("/proc/stat")));
    s.cpuValid = !s.cpuTicks.empty();

    s.memValid = parseMeminfo(readText(QStringLiteral("/proc/meminfo")), s.memTotalBytes, s.memFreeBytes);
    const QStringList statm = readText(QStringLiteral("/proc/self/statm")).split(QLatin1Char(' '));
    bool rssOk = false;
    // The second number in statm is the resident size in pages: 2560 pages of 4096 bytes are
    // 10485760 bytes.
    const quint64 pages = statm.value(1).toULongLong(&rssOk);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (rssOk && pageSize > 0) {
        s.rssBytes = pages * static_cast<quint64>(pageSize);
        s.rssValid = true;
    }

    auto flagsOf = [](const QString& name) -> unsigned {
        // The name becomes part of a path, so one that could lead to another folder is refused.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            return 0;
        bool ok = false;
        // The file holds a hexadecimal number such as 0x1003. If it cannot be read the result is
        // 0, and parseNetDev leaves the interface out.
        const unsigned flags = readText(QStringLiteral("/sys/class/net/%1/flags").arg(name)).trimmed().toUInt(&ok, 16);
        return ok ? flags : 0;
    };
    s.netValid = parseNetDev(readText(QStringLiteral("/proc/net/dev")), flagsOf, s.rxBytes);

    // The first processor's record holds the model and the frequency that are read.
    parseCpuInfo(readText(QStringLiteral("/proc/cpuinfo"), true), s.cpuModel, s.cpuHz);
    return s;
}
