/*
 * Follows log lines from the call that posts them to the bytes on disk. Util and LocLog hand lines
 * to the LogManager singleton, which writes them in the background, so a test must wait for it to
 * be idle before reading the file. The fixture restarts the manager in a fresh home for each test,
 * and tests set pelto::Clock to fix stamps or to age files. An entry ends in a carriage return, so
 * counting those counts entries.
 */
#include "AppInfoManager.h"
#include "Clock.h"
#include "FileOps.h"
#include "LocLog.h"
#include "LogManager.h"
#include "TempHome.h"
#include "TextFormat.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// std::tm counts years from 1900 and months from 0, so January 2024 becomes 124 and 0. It has no
// field for milliseconds, which are added afterwards.
system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second, int millis)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out daylight saving time; 0 would put summer times off by
    // an hour where it applies.
    tm.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&tm)) + milliseconds(millis);
}

// A renderer whose log starts afresh in a temporary home; the clock is fixed unless a test moves it.
class ProcessLog : public ::testing::Test
{
protected:
    // Name and process type are set before the restart, so that the file begun after it gets its
    // place and prefix from them.
    void SetUp() override
    {
        AppInfoManager::GetInstance()->SetName("BRENZO");
        AppInfoManager::GetInstance()->SetProcessType(1);
        pelto::LogManager::getInstance()->restart();
        fs::create_directories(home.logFolder().toStdString()); // the first line's sweep lists it quietly
    }
    // Waiting comes first, so that no line still queued is written once the temporary home is
    // gone.
    void TearDown() override
    {
        pelto::LogManager::getInstance()->waitIdle();
        pelto::LogManager::getInstance()->restart();
        pelto::Clock::setSource({});
    }
    // Returns the whole file so far, not only the newest entry; callers that want one entry cut it
    // out themselves.
    std::string written()
    {
        pelto::LogManager::getInstance()->waitIdle();
        return readAll(pelto::LogManager::getInstance()->logFilePath());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the folder outlasts
    // the writer's work.
    TempHome home;
};

} // namespace

TEST_F(ProcessLog, RendererLineLandsInItsStampedFile)
{
    const auto stamp = localTime(2024, 1, 31, 9, 45, 2, 123);
    // The stamp is captured by value because the source stays set until TearDown, when this local
    // is gone.
    pelto::Clock::setSource([stamp] { return stamp; });

    // An error goes to the console too, in another form: lower-case level, no time, and a newline
    // at the end.
    testing::internal::CaptureStderr();
    pelto::Util::error("x=%d", 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: x=5\n");

    EXPECT_EQ(written(), "ERROR 09:45:02:123 ; x=5\r");
    EXPECT_EQ(pelto::LogManager::getInstance()->logFilePath(),
        home.logFolder().toStdString() + "/RENDER_Log_20240131_094502_123.log");

    pelto::LocLog::Info("%s and %d", "text", 7);
    pelto::Util::log("second");
    EXPECT_EQ(written(), "ERROR 09:45:02:123 ; x=5\rINFO 09:45:02:123 ; text and 7\rINFO 09:45:02:123 ; second\r");
}

TEST_F(ProcessLog, FileNameFollowsTheProcessKind)
{
    const struct
    {
        // The value 7 stands for a type outside the named kinds. The prefixes are compared as
        // spelled.
        int type;
        const char* prefix;
    } kinds[] = { { 0, "BROWSER_Log_" }, { 1, "RENDER_Log_" }, { 2, "Zygote_Log_" }, { 3, "Other_Log_" },
        { 7, "UNKNOW_Log_" } };
    for (const auto& kind : kinds) {
        AppInfoManager::GetInstance()->SetProcessType(kind.type);
        // The file name is chosen anew only after a restart, so each kind needs one.
        pelto::LogManager::getInstance()->restart();
        pelto::LocLog::Info("kind %d", kind.type);
        pelto::LogManager::getInstance()->waitIdle();
        const std::string name = fs::path(pelto::LogManager::getInstance()->logFilePath()).filename();
        // This test sets no clock, so only the digit counts of the stamp can be checked: eight,
        // six and three.
        EXPECT_TRUE(std::regex_match(name, std::regex(std::string(kind.prefix) + "\\d{8}_\\d{6}_\\d{3}\\.log")))
            << name;
    }
}

TEST_F(ProcessLog, MessagesAreOneLineAndLongOnesAreCutAt1022BytesWithAMark)
{
    // 1500 bytes less the 1022 kept leaves the 478 named in the mark.
    pelto::LocLog::Info("%s", std::string(1500, 'a').c_str());
    const std::string line = written();
    const auto text = line.substr(line.find(" ; ") + 3);
    EXPECT_EQ(text, std::string(1022, 'a') + " ...(478 more bytes)\r");

    // "é" (2 bytes) and "€" (3 bytes) straddling the limit are left out whole.
    struct
    {
        std::string message;
        std::string kept;
    } cases[] = {
        { std::string(1021, 'a') + "\xC3\xA9" + "tail", std::string(1021, 'a') },
        { std::string(1020, 'a') + "\xE2\x82\xAC" + "tail", std::string(1020, 'a') },
        { std::string(1019, 'a') + "\xE2\x82\xAC" + "tail", std::string(1019, 'a') + "\xE2\x82\xAC" },
        { std::string(1000, 'a') + "\xC3\xA9", std::string(1000, 'a') + "\xC3\xA9" },
    };
    // With 1021 letters, "é" would end at byte 1023 and goes. "€" after 1020 letters would also
    // end at 1023, but after 1019 it ends exactly at 1022 and stays.
    for (const auto& c : cases)
        EXPECT_EQ(pelto::TextFormat::cutAtCharBoundary(c.message, 1022), c.kept);

    // Line breaks are written as text, so a message never starts an entry of its own; an escape is never split.
    const struct
    {
        // The mark counts bytes of the message as passed in, not of its escaped form. After 1021
        // letters a two-byte escape no longer fits, so the newline and the "b" make "2 more
        // bytes"; after 1020 letters it just fits.
        std::string message;
        std::string written;
    } lines[] = {
        { cases[0].message, cases[0].kept + " ...(6 more bytes)" },
        { "a\rERROR 00:00:00:000 ; forged\nb\r\n", "a\\rERROR 00:00:00:000 ; forged\\nb\\r\\n" },
        { std::string(1021, 'a') + "\nb", std::string(1021, 'a') + " ...(2 more bytes)" },
        { std::string(1020, 'a') + "\r", std::string(1020, 'a') + "\\r" },
        { std::string(2000, '\n'),
            [] {
                std::string s;
                // 511 escapes of two bytes fill the 1022, and 2000 less 511 leaves 1489 newlines.
                for (int i = 0; i < 511; ++i)
                    s += "\\n";
                return s + " ...(1489 more bytes)";
            }() },
    };
    // Marks where the file ended before each message, so that the cut below yields just the new
    // entry.
    std::size_t before = written().size();
    for (const auto& l : lines) {
        pelto::Util::log("%s", l.message.c_str());
        const std::string got = written();
        const std::string line = got.substr(before);
        before = got.size();
        // A single carriage return shows that those inside the message were escaped.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 1);
        EXPECT_EQ(line.substr(line.find(" ; ") + 3), l.written + "\r") << l.message.substr(0, 40);
    }
}

TEST_F(ProcessLog, AFullFileMovesAsideAndAFloodIsDroppedAndCounted)
{
    // An entry here takes 221 bytes: 20 for level, time and separator, 200 for the message and one
    // for the end. 90 of them make 19890 and a 91st would pass 20000, hence the lower bound of
    // 19000 on the moved file. 300 entries fill the limit more than three times.
    setenv("LUMO_LOG_MAX_BYTES", "20000", 1);
    const std::string message(200, 'x');
    for (int i = 0; i < 300; ++i)
        pelto::LocLog::Info("%s", message.c_str());
    pelto::LogManager::getInstance()->waitIdle();
    const std::string path = pelto::LogManager::getInstance()->logFilePath();
    // The last four characters are ".log", which ".1.log" replaces.
    const std::string aside = path.substr(0, path.size() - 4) + ".1.log";
    const std::string last = readAll(path), before = readAll(aside);
    EXPECT_LE(last.size(), 20000u);
    EXPECT_GT(before.size(), 19000u);
    EXPECT_LE(before.size(), 20000u);
    EXPECT_EQ(before.rfind("INFO ", 0), 0u) << "lines stay whole across the move";
    EXPECT_EQ(last.rfind("INFO ", 0), 0u);
    // The small limit must go before the flood, because the count below reads one file and would
    // miss entries moved aside.
    unsetenv("LUMO_LOG_MAX_BYTES");

    // Posted far faster than the disk takes them: the queue keeps a bounded amount, the rest is counted.
    pelto::LogManager::getInstance()->restart();
    const std::string big(1000, 'y');
    const int posted = 20000;
    for (int i = 0; i < posted; ++i)
        pelto::LocLog::Info("%s", big.c_str());
    const std::string all = written();
    const std::regex dropped("ERROR [0-9:]+ ; log: ([0-9]+) lines dropped\r");
    std::size_t countLines = 0;
    unsigned long long lost = 0;
    // The drops may be reported in several entries, so their numbers are added up.
    for (std::sregex_iterator it(all.begin(), all.end(), dropped), end; it != end; ++it) {
        ++countLines;
        lost += std::stoull((*it)[1]);
    }
    const auto lines = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\r'));
    // Report entries were not posted and are taken off first. For example, 15002 entries, two of
    // them reporting 5000 lost in all, give 15000 + 5000 = 20000.
    EXPECT_EQ(lines - countLines + lost, static_cast<std::size_t>(posted)) << "every line written or counted";
}

TEST_F(ProcessLog, SweepRemovesOnlyThisKindsFilesOlderThanAWeek)
{
    const std::string root = home.path().toStdString();
    const std::string outside = root + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/kept") << "the user's";
    struct
    {
        // Eight full days are enough for removal and one minute less is not, which fits an age
        // counted in whole days that must exceed 7. The other rows are old enough but have a
        // foreign prefix or are not regular files.
        const char* name;
        char kind; // f file, d folder, l link to the outside folder, m link to a file there
        system_clock::duration age;
        bool kept;
    } cases[] = {
        { "RENDER_Log_old.log", 'f', hours(24 * 8), false },
        { "RENDER_Log_young.log", 'f', hours(24 * 8) - minutes(1), true },
        { "log_20240101_000000_000.txt", 'f', hours(24 * 8), true }, // the main program's own
        { "BROWSER_Log_old.log", 'f', hours(24 * 8), true },
        { "RENDER_Log_folder", 'd', hours(24 * 30), true },
        { "RENDER_Log_link", 'l', hours(24 * 30), true },
        { "RENDER_Log_filelink", 'm', hours(24 * 30), true },
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so a sweep meets one entry only.
        const std::string folder = root + "/sweep_" + c.name;
        fs::create_directories(folder);
        const std::string entry = folder + "/" + c.name;
        if (c.kind == 'd') {
            fs::create_directories(entry + "/inner");
            std::ofstream(entry + "/inner/file") << "x";
        } else if (c.kind == 'l') {
            fs::create_directory_symlink(outside, entry);
        } else if (c.kind == 'm') {
            fs::create_symlink(outside + "/kept", entry);
        } else {
            std::ofstream(entry) << "x";
        }
        system_clock::time_point created;
        ASSERT_TRUE(pelto::getCreationTime(entry, created));
        // The entry is aged by setting the clock ahead of its creation time; the file itself is
        // left alone.
        pelto::Clock::setSource([created, age = c.age] { return created + age; });
        pelto::Util::autoDeleteOldFiles(7, folder, "RENDER_Log_");
        // symlink_status looks at the link itself, where a plain exists would follow it and report
        // on the target.
        EXPECT_EQ(fs::exists(fs::symlink_status(entry)), c.kept) << c.name;
    }
    EXPECT_EQ(readAll(outside + "/kept"), "the user's");

    testing::internal::CaptureStderr();
    pelto::Util::autoDeleteOldFiles(7, root + "/missing", "RENDER_Log_");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("getFileListInFolderWithPathFailed"), std::string::npos);
}

TEST_F(ProcessLog, FirstLineKeepsTheMainProgramsLogsAndAVanishedFolderComesBackPrivate)
{
    const std::string folder = home.logFolder().toStdString();
    fs::create_directories(folder);
    std::ofstream(folder + "/log_20240101_000000_000.txt") << "main program";
    system_clock::time_point created;
    ASSERT_TRUE(pelto::getCreationTime(folder + "/log_20240101_000000_000.txt", created));
    // The sweep that comes with the first line now meets a file three days old whose name lacks
    // the renderer's prefix.
    pelto::Clock::setSource([created] { return created + hours(24 * 3); });

    pelto::LocLog::Info("first");
    // Cutting at the separator skips the time. The match runs to the end of the file, so it also
    // shows that there is no second entry.
    EXPECT_EQ(written().substr(written().find(" ; ")), " ; first\r");
    EXPECT_TRUE(fs::exists(folder + "/log_20240101_000000_000.txt"));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(pelto::LogManager::getInstance()->logFilePath().c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The folder goes while the log is in use, so the next line has to make both folder and file
    // again.
    fs::remove_all(folder);
    pelto::LocLog::Info("after removal");
    EXPECT_EQ(written().substr(written().find(" ; ")), " ; after removal\r");
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ProcessLog, ALinkedLogFolderIsRefusedWithOneLineAndNothingWrittenThrough)
{
    const std::string folder = home.logFolder().toStdString();
    const std::string outside = home.path().toStdString() + "/outside";
    fs::create_directories(outside);
    // The name has the renderer's prefix and the clock makes the file 30 days old, so a sweep
    // through the link would remove it.
    std::ofstream(outside + "/RENDER_Log_20200101_000000_000.log") << "old";
    // SetUp made a real folder here, which must go before the link can take its name.
    fs::remove_all(folder);
    fs::create_directory_symlink(outside, folder);
    system_clock::time_point created;
    ASSERT_TRUE(pelto::getCreationTime(outside + "/RENDER_Log_20200101_000000_000.log", created));
    pelto::Clock::setSource([created] { return created + hours(24 * 30); });

    testing::internal::CaptureStderr();
    pelto::LocLog::Info("one");
    pelto::LocLog::Info("two");
    pelto::LogManager::getInstance()->waitIdle();
    const std::string err = testing::internal::GetCapturedStderr();
    // Two lines were posted but one newline is expected, so the refusal is reported once and not
    // per line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("refusing the log folder"), std::string::npos) << err;
    EXPECT_EQ(readAll(outside + "/RENDER_Log_20200101_000000_000.log"), "old");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside))
        ++entries;
    // Only the planted file is there, so no log file was created through the link.
    EXPECT_EQ(entries, 1u);
}
