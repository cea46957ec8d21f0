/*
 * Checks the log and the wake-up event by using them for real, with files in a temporary home,
 * threads and the event loop. The log is one shared instance: the first ShareInstance call makes
 * it and PureInstance releases it, so a test prepares the folder and the environment variables
 * before that first call. Log tests then read the file back through texts(), which checks and
 * strips the time prefix. What may be written later, by a timer or at a line count, is polled for
 * with waitFor. The event tests use no fixture and count how many waiting threads get through.
 */
#include "CLocalLog.h"
#include "QSimpleEvent.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Every log line is echoed to the debug output; keep the test output readable.
void dropDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as empty, so callers can poll a path without telling a
    // missing file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList logFiles(const QString& folder)
{
    return QDir(folder).entryList({ "log_*.txt" }, QDir::Files, QDir::Name);
}

// Polls (running the event loop, which drives the flush timer) until cond holds or 3 s pass.
bool waitFor(const std::function<bool()>& cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // The condition is tested before the clock, so one that comes true during the last pass
        // still counts.
        if (t.elapsed() > 3000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void setModified(const QString& path, const QDateTime& when)
{
    const struct timespec times[2] = { { when.toSecsSinceEpoch(), 0 }, { when.toSecsSinceEpoch(), 0 } };
    // The assertion leaves only this helper, not the test that called it; it also forces the
    // return type to be void.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void touch(const QString& path)
{
    // The file is closed when f goes out of scope, so the byte is on file before a following
    // setModified sets the time.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Sets a variable for one scope. The destructor unsets it and does not bring back an earlier
// value. Only the pointer to the name is kept, so pass a literal or something that outlives the
// object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    const char* m_name;
};

// Capture 1 is the text after the prefix: "03/09 14:05:07_042 only line" gives "only line".
const QRegularExpression kLine(R"(^\d\d/\d\d \d\d:\d\d:\d\d_\d\d\d (.*)$)");

} // namespace

class LocalLogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_previousHandler = qInstallMessageHandler(dropDebug); }
    void TearDown() override
    {
        // Released while the handler is still installed and home still exists, since members are
        // destroyed after TearDown. For tests that released the log themselves this is a further
        // call.
        CLocalLog::PureInstance();
        qInstallMessageHandler(g_previousHandler);
    }

    // The lines of the file, each checked for its time prefix and "\r\n"; answers the texts after the prefix.
    QStringList texts(const QString& path)
    {
        const QString content = QString::fromUtf8(readFile(path));
        QStringList out;
        if (content.isEmpty())
            return out;
        EXPECT_TRUE(content.endsWith("\r\n"));
        QStringList lines = content.split("\r\n");
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece after the last line end, which
        // is dropped here.
        lines.removeLast();
        for (const QString& line : lines) {
            const auto m = kLine.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            // A line without a valid prefix adds an empty string, so the number of lines stays
            // right for the caller.
            out << m.captured(1);
        }
        return out;
    }

    TempHome home;
};

TEST_F(LocalLogTest, FileIsNamedAfterStartTimeInLogFolder)
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const QString path = CLocalLog::ShareInstance()->logPathFileName();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QDir(home.logFolder()).absolutePath());
    const QString name = info.fileName();
    ASSERT_TRUE(QRegularExpression(R"(^log_\d{8}_\d{6}_\d{3}\.txt$)").match(name).hasMatch()) << name.toStdString();
    // Skips the 4 characters of "log_" and takes 8 + 1 + 6 + 1 + 3 = 19 for date, time and
    // milliseconds.
    const QDateTime stamp = QDateTime::fromString(name.mid(4, 19), "yyyyMMdd_hhmmss_zzz");
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_TRUE(CLocalLog::ShareInstance()->isLogToFile());
}

TEST_F(LocalLogTest, NineLinesWaitAndTheTenthWritesAll)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    QStringList expected;
    for (int i = 1; i <= 9; ++i) {
        expected << QString("line %1 ünï 进入").arg(i);
        log->log(expected.last());
    }
    // Sleeping does not run the event loop, so a timer of this thread can't tick here and write
    // the nine lines.
    QThread::msleep(80); // give a wrongly eager writer time to show itself
    const QStringList files = logFiles(home.logFolder());
    if (!files.isEmpty()) {
        EXPECT_TRUE(readFile(home.logFolder() + "/" + files.first()).isEmpty());
    }

    expected << "line 10";
    log->log("line %d", 10);
    ASSERT_TRUE(waitFor([&] { return logFiles(home.logFolder()).size() == 1; }));
    const QString path = home.logFolder() + "/" + logFiles(home.logFolder()).first();
    // Waits for all ten line ends, because the file may be seen while it is still being filled.
    ASSERT_TRUE(waitFor([&] { return readFile(path).count("\r\n") == 10; }));
    EXPECT_EQ(texts(path), expected);
}

TEST_F(LocalLogTest, TimerTickWritesASingleLine)
{
    // Must come before the first ShareInstance call. One line is far from ten, so only a timer
    // tick, run by waitFor, can write it.
    ScopedEnv interval("LUMO_LOG_FLUSH_MS", "20");
    CLocalLog::ShareInstance()->log(QString("only line"));
    ASSERT_TRUE(waitFor([&] { return logFiles(home.logFolder()).size() == 1; }));
    const QString path = home.logFolder() + "/" + logFiles(home.logFolder()).first();
    ASSERT_TRUE(waitFor([&] { return readFile(path).endsWith("only line\r\n"); }));
    EXPECT_EQ(texts(path), QStringList { "only line" });
}

TEST_F(LocalLogTest, FlushWritesOnTheCallingThread)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    log->log(QString("a"));
    log->log(QString("b"));
    log->flush();
    // Read at once without polling: flush must have finished writing when it returns. value(0)
    // gives an empty name if there is no file, so the test fails instead of crashing.
    const QString path = home.logFolder() + "/" + logFiles(home.logFolder()).value(0);
    EXPECT_EQ(texts(path), (QStringList { "a", "b" }));
}

TEST_F(LocalLogTest, FormattedTextIsCutTo1023Bytes)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    log->log("%s|%d%%", std::string(2000, 'a').c_str(), 7);
    log->log("%s|%d%%", "short", 7);
    // There is no flush here; the test expects both lines to be in the file once logPathFileName
    // has returned.
    const QStringList lines = texts(log->logPathFileName());
    ASSERT_EQ(lines.size(), 2);
    // The 2000 letters alone pass the limit, so the "|7%" behind them is lost too.
    EXPECT_EQ(lines[0], QString(1023, 'a'));
    EXPECT_EQ(lines[1], "short|7%");
}

TEST_F(LocalLogTest, FolderAndFileAreTheUsersOnly)
{
    // A folder an older version made for everybody to read is narrowed too.
    QDir().mkpath(home.logFolder());
    // This makes the mode 0705; the log has to bring it down to 0700.
    QFile::setPermissions(home.logFolder(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther);
    CLocalLog::ShareInstance()->log("one line");
    const QString path = CLocalLog::ShareInstance()->logPathFileName();
    struct stat folder
    {
    };
    struct stat file
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(home.logFolder()).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
}

TEST_F(LocalLogTest, ALinkAsTheFolderIsRefusedAndItsTargetUntouched)
{
    // The link points at a folder of someone else's files, one of them old enough for the sweep.
    QTemporaryDir elsewhere;
    const QString old = elsewhere.path() + "/notes.txt";
    touch(old);
    setModified(old, QDateTime::currentDateTime().addDays(-30));
    // Only the parent is made, because the link can't be created where the folder already exists.
    QDir().mkpath(QFileInfo(home.logFolder()).path());
    ASSERT_TRUE(QFile::link(elsewhere.path(), home.logFolder()));

    // Capturing starts before the log is made, so a message printed during creation is caught as
    // well.
    testing::internal::CaptureStderr();
    CLocalLog* log = CLocalLog::ShareInstance();
    log->log("goes nowhere");
    log->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("log: refusing the log folder"), std::string::npos) << err;
    EXPECT_TRUE(QFile::exists(old));
    // One comparison covers both harms: a log file written through the link and notes.txt swept
    // away.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList { "notes.txt" });
}

TEST_F(LocalLogTest, StartSweepsTxtFilesOlderThanSevenCalendarDays)
{
    const QString folder = home.logFolder();
    // An old directory whose name ends in .txt, which the sweep must leave alone. The call also
    // creates the log folder itself.
    QDir().mkpath(folder + "/sub.txt");
    const QDateTime now = QDateTime::currentDateTime();
    // Age 7 stays and age 8 goes. notes.txt shows that the "log_" prefix doesn't matter,
    // old.txt.bak that .txt must be the last suffix.
    const struct
    {
        const char* name;
        int daysAgo;
        bool kept;
    } cases[] = {
        { "log_20000101_000000_000.txt", 8, false }, // another start's old log
        { "notes.txt", 30, false },
        { "log_recent.txt", 7, true },
        { "today.txt", 0, true },
        { "old.log", 8, true },
        { "old.txt.bak", 30, true },
    };
    for (const auto& c : cases) {
        touch(folder + "/" + c.name);
        setModified(folder + "/" + c.name, now.addDays(-c.daysAgo));
    }
    setModified(folder + "/sub.txt", now.addDays(-30));

    CLocalLog::ShareInstance();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder + "/" + c.name), c.kept) << c.name;
    EXPECT_TRUE(QFileInfo(folder + "/sub.txt").isDir());
}

TEST_F(LocalLogTest, ReleaseWritesEveryLineFromEveryThread)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    const QString path = log->logPathFileName();
    constexpr int kThreads = 4;
    // 4 * 253 = 1012 lines, no multiple of ten, so at least two are left over from full batches of
    // ten for the release to write.
    constexpr int kLines = 253;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([log, t] {
            for (int i = 0; i < kLines; ++i)
                log->log(QString("t%1 %2").arg(t).arg(i));
        });
    for (auto& th : threads)
        th.join();
    // The threads use the raw pointer, so they must be joined before this. The path was fetched
    // earlier for the same reason.
    CLocalLog::PureInstance();

    const QStringList lines = texts(path);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // Lines of different threads may mix freely, but each thread's own numbers must run 0, 1, 2
    // and so on without gap or repeat.
    std::vector<int> next(kThreads, 0);
    for (const QString& line : lines) {
        // Takes a single digit, so kThreads must not exceed 10.
        const int t = line.mid(1, 1).toInt();
        EXPECT_EQ(line, QString("t%1 %2").arg(t).arg(next[t]));
        ++next[t];
    }
}

TEST_F(LocalLogTest, ReleaseAndRecreateStartsAFreshFile)
{
    const QString first = CLocalLog::ShareInstance()->logPathFileName();
    CLocalLog::ShareInstance()->log(QString("first"));
    CLocalLog::PureInstance();
    // File names go down to milliseconds; without the pause both logs could get the same name.
    QThread::msleep(2);
    const QString second = CLocalLog::ShareInstance()->logPathFileName();
    EXPECT_NE(first, second);
    EXPECT_EQ(texts(first), QStringList { "first" });
}

// Filled by keepDebug. It is global because a message handler is a plain function pointer and
// can't capture anything.
QStringList g_echoed;

void keepDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_echoed << text;
}

TEST_F(LocalLogTest, LinesGoToTheDebugOutputOnlyWhenAskedOrInDebugBuilds)
{
#ifdef NDEBUG
    const bool byDefault = false;
#else
    const bool byDefault = true;
#endif
    const struct
    {
        const char* setting;
        bool echoed;
    } cases[] = { { nullptr, byDefault }, { "1", true }, { "0", false } };
    qInstallMessageHandler(keepDebug);
    for (const auto& c : cases) {
        if (c.setting)
            qputenv("LUMO_LOG_ECHO", c.setting);
        else
            qunsetenv("LUMO_LOG_ECHO");
        // Cleared before the log is made, so a debug message printed during creation would also
        // count and break the expected 1 or 0.
        g_echoed.clear();
        CLocalLog::ShareInstance()->log(QString("a line"));
        const QString path = CLocalLog::ShareInstance()->logPathFileName();
        EXPECT_EQ(g_echoed.size(), c.echoed ? 1 : 0) << (c.setting ? c.setting : "unset");
        // EXPECT_EQ goes on after a failure, so the list is checked again before first() is
        // called.
        if (c.echoed && !g_echoed.isEmpty()) {
            EXPECT_EQ(kLine.match(g_echoed.first()).captured(1), "a line") << g_echoed.first().toStdString();
        }
        EXPECT_EQ(texts(path), QStringList { "a line" }); // the file gets it either way
        CLocalLog::PureInstance();
        QThread::msleep(2); // the next log's file has another name
    }
    qputenv("LUMO_LOG_ECHO", "1"); // as the test program has it
}

TEST_F(LocalLogTest, LogMadeWithoutEventDispatcherRunsNoTimer)
{
    ScopedEnv interval("LUMO_LOG_FLUSH_MS", "5");
    CLocalLog* log = nullptr;
    // A plain std::thread has no Qt event dispatcher, which a QTimer needs. The join makes the
    // pointer visible here.
    std::thread([&log] { log = CLocalLog::ShareInstance(); }).join();
    log->log(QString("waits for the release"));
    QElapsedTimer t;
    t.start();
    // 80 ms of event processing is room for 16 ticks of 5 ms, so a running timer would have
    // written the line.
    while (t.elapsed() < 80)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QStringList files = logFiles(home.logFolder());
    EXPECT_TRUE(files.isEmpty() || readFile(home.logFolder() + "/" + files.first()).isEmpty());
    const QString path = home.logFolder() + "/" + QFileInfo(log->logPathFileName()).fileName();
    CLocalLog::PureInstance();
    EXPECT_EQ(texts(path), QStringList { "waits for the release" });
}

TEST(SimpleEventTest, EverySignalLetsExactlyOneWaitPass)
{
    QSimpleEvent event;
    // Two signals given before anyone waits must be counted, not merged: both waits below pass,
    // each answering false.
    event.active();
    event.active();
    EXPECT_FALSE(event.WaitForActive(0));
    EXPECT_FALSE(event.WaitForActive(0));

    std::atomic<int> passed { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            event.WaitForActive(1);
            ++passed;
        });
    QThread::msleep(50); // a short time-out argument must not let a waiter through
    EXPECT_EQ(passed.load(), 0);
    // Two signals for three waiters: exactly two may pass, and the pause after the poll gives a
    // third time to slip through wrongly.
    event.active();
    event.active();
    ASSERT_TRUE(waitFor([&] { return passed.load() == 2; }));
    QThread::msleep(20);
    EXPECT_EQ(passed.load(), 2);
    // Frees the last waiter; without it the joins would never return.
    event.active();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(passed.load(), 3);
}

TEST(SimpleEventTest, TwoEventsDoNotShareWakeUps)
{
    QSimpleEvent a;
    QSimpleEvent b;
    std::atomic<bool> woke { false };
    std::thread waiter([&] {
        // The waiter may start after b was signalled, which doesn't matter: only a signal of a may
        // let it pass, whether given before or during the wait.
        a.WaitForActive(ULONG_MAX);
        woke = true;
    });
    b.active();
    QThread::msleep(30);
    EXPECT_FALSE(woke.load());
    a.active();
    waiter.join();
    EXPECT_TRUE(woke.load());
}
