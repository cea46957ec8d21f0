/*
 * Tests the settings store against a real config.json and a replaceable keychain. Values saved go
 * into a map in memory and mark a change; flush(), a timer wake-up or the release of the store
 * then writes the whole file. Sign-in secrets take another path: they are split from the student
 * records on writing, kept in one keychain item per student, and joined again on loading. The
 * store, the log and the keychain are shared by the whole process, so the fixture sets them up and
 * clears them around each test, and a test that wants a special file, keychain or interval
 * arranges it before first asking for the store.
 */
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "CLoginSecrets.h"
#include "HangingKeychain.h"
#include "TempHome.h"

#include <DeadlineKeychain.h>
#include <Keychain.h>
#include <MemoryKeychain.h>
#include <browla/BrowlaApi.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Kept globally because a Qt message handler is a plain function and cannot carry state of its
// own.
QtMessageHandler g_previousHandler = nullptr;

// Every log line is echoed to the debug output; keep the test output readable.
void dropDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

QString settingsPath()
{
    char buffer[1024] = {};
    // Asks for the folder at each call instead of caching it, so the path is that of the current
    // test.
    Browla_GetCachePath(buffer, sizeof buffer);
    return QString::fromUtf8(buffer) + "/config.json";
}

// A file that cannot be opened reads as empty, so a caller who must tell a missing file from an
// empty one has to check for it separately.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text)
{
    // The store may not have made its folder yet, and opening a file does not create one.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Gives 0 when there is no such file.
ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Missing or unparsable text gives an empty object, which lets a test poll the file before it
// exists.
QJsonObject fileObject()
{
    return QJsonDocument::fromJson(readFile(settingsPath())).object();
}

// Without white space and with the keys in sorted order, so equal objects give equal bytes.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Polls, running the event loop (which drives the wake-up timer), until cond holds or 3 s pass.
bool waitFor(const std::function<bool()>& cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 3000)
            return false;
        // Returns at once when nothing is due; the short sleep after it keeps the polling from
        // using a whole core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Sets a variable for one test. It is removed at the end rather than set back to an earlier value,
// and the name is kept as a bare pointer, so it has to be a literal or live as long as this
// object. The tests create it before the store, so that the store starts with the interval.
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

// Makes a folder unwritable for this process: mode 0555, and for root (whom modes do not stop) the immutable
// attribute as well. Everything is undone on destruction.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        // Tried out rather than assumed: only where the mode alone does not stop the process is
        // the attribute needed.
        if (!writable())
            return;
        setImmutable(true);
    }
    ~ReadOnlyFolder() { restore(); }

    void restore()
    {
        // The attribute goes first, since the mode of an immutable folder cannot be changed. A
        // second call, as from the destructor after a test has restored the folder itself, only
        // sets the mode again.
        if (m_immutable)
            setImmutable(false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Makes a real file instead of reading the mode bits, which say nothing about root. Where the
    // folder stays writable in spite of everything, the tests skip themselves.
    bool writable() const
    {
        const QString probe = m_path + "/.probe";
        QFile f(probe);
        const bool ok = f.open(QIODevice::WriteOnly);
        f.close();
        QFile::remove(probe);
        return ok;
    }

private:
    void setImmutable(bool on)
    {
        // A folder can only be opened for reading, and that is enough for the flag calls below.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Changes one bit and keeps the other attributes of the folder.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_immutable = on;
        }
        ::close(fd);
    }

    QString m_path;
    bool m_immutable = false;
};

} // namespace

// Gives each test a fresh store, log and in-memory keychain. The store is created by the first
// config() or reopen(), not by SetUp(), so a test can first write the file or make the keychain
// fail.
class LocalConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_previousHandler = qInstallMessageHandler(dropDebug);
        // Hands back the keychain in use before, which TearDown() puts in place again. A test may
        // install yet another one in between without saving this one.
        m_previousKeychain = macos::Keychain::setShared(m_keychain);
    }
    void TearDown() override
    {
        // The store goes first: releasing it may still write the file, store secrets and log a
        // failure, so it needs both the log and the test's keychain.
        CLocalConfig::PureInstance();
        CLocalLog::PureInstance();
        macos::Keychain::setShared(m_previousKeychain);
        qInstallMessageHandler(g_previousHandler);
    }

    CLocalConfig* config() { return CLocalConfig::ShareInstance(); }
    QString logText() { return QString::fromUtf8(readFile(CLocalLog::ShareInstance()->logPathFileName())); }
    // Releases and creates the store again, so that it reads the file anew.
    CLocalConfig* reopen()
    {
        // The release also writes what is pending, so unsaved changes survive a reopening.
        CLocalConfig::PureInstance();
        return CLocalConfig::ShareInstance();
    }

    // Any status but Ok gives an empty text, so a missing item and a failing keychain look alike
    // here.
    QString keychainItem(const QString& studentId)
    {
        std::string data;
        std::string error;
        if (m_keychain->read(CLoginSecrets::serviceName().toStdString(), studentId.toStdString(), data, error)
            != macos::Keychain::Status::Ok)
            return QString();
        return QString::fromStdString(data);
    }
    // Builds an item as the store does: found by service name and student id, holding the secrets
    // as one JSON object.
    void putKeychainItem(const QString& studentId, const QJsonObject& secrets)
    {
        std::string error;
        m_keychain->store(
            CLoginSecrets::serviceName().toStdString(), studentId.toStdString(), compact(secrets).toStdString(), error);
    }

    TempHome home;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previousKeychain;
};

TEST_F(LocalConfigTest, NoFileGivesDefaultsAndTheStampMakesTheFile)
{
    EXPECT_EQ(config()->configPathFileName(), settingsPath());
    EXPECT_TRUE(config()->enableAR());
    EXPECT_TRUE(config()->enableGPU());
    EXPECT_EQ(config()->loadKeyValue("firstUseApp"), "");
    EXPECT_EQ(config()->loadCurCameraName(), "");
    EXPECT_EQ(config()->loadLastStartTimeForCrashCheck(), "");
    // Reading defaults must not create the file; only a write does.
    EXPECT_FALSE(QFile::exists(settingsPath()));

    // The two readings enclose the call, so the stamp can be checked without knowing its exact
    // value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    config()->saveLastStartTimeForCrashCheck();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QByteArray text = readFile(settingsPath());
    // Matches the whole text, which shows that the stamp is on disk without a flush and that the
    // defaults read above were not written along with it.
    const auto m = QRegularExpression(R"(^\{"General":\{"starttime":(\d+)\}\}$)").match(QString::fromUtf8(text));
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const qint64 stamp = m.captured(1).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_FALSE(config()->hasPendingChanges());

    // Read back from the file: local time with milliseconds.
    const QString loaded = reopen()->loadLastStartTimeForCrashCheck();
    EXPECT_TRUE(QRegularExpression(R"(^\d{8}_\d{6}_\d{3}$)").match(loaded).hasMatch()) << loaded.toStdString();
    // The file holds milliseconds since the epoch; the text form is made on loading, in local
    // time.
    EXPECT_EQ(loaded, QDateTime::fromMSecsSinceEpoch(stamp).toString("yyyyMMdd_hhmmss_zzz"));

    // Each write replaces the file by a new one (renamed over it), so it is never seen half-written.
    const ino_t inode = inodeOf(settingsPath());
    config()->clearLastStartTimeForCrashCheck();
    EXPECT_EQ(readFile(settingsPath()), R"({"General":{}})");
    // The old file still exists while the new one is written, so the two cannot have the same
    // inode number.
    EXPECT_NE(inodeOf(settingsPath()), inode);
    // Hidden files are listed too, so a temporary file left behind would be found.
    EXPECT_EQ(
        QDir(QFileInfo(settingsPath()).path()).entryList(QDir::Files | QDir::Hidden), QStringList { "config.json" });
    EXPECT_EQ(reopen()->loadLastStartTimeForCrashCheck(), "");
}

TEST_F(LocalConfigTest, StoredValuesReadBack)
{
    writeFile(settingsPath(),
        R"({"enableAR":false,"net_cache_qoe":"q1","firstUseApp":"1","device":{"camera":"cam-7","other":3},)"
        R"("list":[1,2],"General":{"starttime":1700000000123}})");
    CLocalConfig* c = config();
    EXPECT_FALSE(c->enableAR());
    EXPECT_TRUE(c->enableGPU());
    EXPECT_EQ(c->loadKeyValue("net_cache_qoe"), "q1");
    EXPECT_EQ(c->loadKeyValue("firstUseApp"), "1");
    EXPECT_EQ(c->loadKeyValue("device"), ""); // an object has no text form
    EXPECT_EQ(c->loadKeyValue(""), "");
    EXPECT_FALSE(c->loadKeyQVariant("").isValid());
    EXPECT_FALSE(c->loadKeyQVariant("missing").isValid());
    EXPECT_EQ(c->loadKeyQVariant("list").toList().size(), 2);
    EXPECT_EQ(c->loadCurCameraName(), "cam-7");
    EXPECT_EQ(c->loadCurMicName(), "");
    // The expected text is computed rather than written out, because it depends on the time zone
    // of the machine.
    EXPECT_EQ(c->loadLastStartTimeForCrashCheck(),
        QDateTime::fromMSecsSinceEpoch(1700000000123).toString("yyyyMMdd_hhmmss_zzz"));
    // Loading and reading are no changes, so a start alone causes no write.
    EXPECT_FALSE(c->hasPendingChanges());
}

TEST_F(LocalConfigTest, UnusableFileGivesAnEmptyStoreAndTheNextWriteAnObject)
{
    QDir folder = QFileInfo(settingsPath()).dir();
    // Evaluated at each call, so it sees the folder as it is then.
    const auto corruptCopies = [&] { return folder.entryList({ "config.json.corrupt-*" }, QDir::Files); };
    // Only text that cannot be used is moved aside. The array is valid JSON and is just read as
    // empty, while an empty file counts as unusable. The last text is 4 MiB plus the 10 characters
    // around the padding.
    const struct
    {
        QByteArray text;
        bool kept; // moved aside as a corrupt copy
    } cases[] = {
        { "[{\"enableAR\":false}]", false }, // valid JSON: a top-level array reads as an empty object
        { "not json", true }, { "{\"enableAR\":false", true }, { "", true },
        { "{\"pad\":\"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}", true }, // above the size cap
    };
    // The log goes on through all rounds, so the expected count grows by one with each file that
    // is moved aside.
    int unusableLines = 0;
    for (const auto& c : cases) {
        const std::string name = c.text.left(24).toStdString();
        // Copies from earlier rounds are removed, so that one copy at most can belong to this one.
        for (const QString& copy : corruptCopies())
            folder.remove(copy);
        writeFile(settingsPath(), c.text);
        CLocalConfig* c2 = reopen();
        // The value in the file is false, so true can only be the default; the next check shows
        // that nothing was stored under the key.
        EXPECT_TRUE(c2->enableAR()) << name;
        EXPECT_FALSE(c2->loadKeyQVariant("enableAR").isValid()) << name;
        const QStringList copies = corruptCopies();
        ASSERT_EQ(copies.size(), c.kept ? 1 : 0) << name;
        if (c.kept) {
            EXPECT_EQ(readFile(folder.filePath(copies.first())), c.text) << name;
            EXPECT_TRUE(
                QRegularExpression(R"(^config\.json\.corrupt-\d{8}_\d{6}_\d{3}$)").match(copies.first()).hasMatch())
                << copies.first().toStdString();
            EXPECT_EQ(logText().count("config: the settings file is unusable"), ++unusableLines) << name;
            EXPECT_TRUE(logText().contains(copies.first())) << name;
        }
        c2->saveKeyValue("firstUseApp", "1");
        c2->flush();
        // The new key alone: nothing of the unusable content comes back through the write.
        EXPECT_EQ(readFile(settingsPath()), R"({"firstUseApp":"1"})") << name;
        EXPECT_EQ(corruptCopies(), copies) << "the write leaves the copy alone";
        // Released now, so that the next round can put its file in place with no old store left
        // that might write over it.
        CLocalConfig::PureInstance();
    }
}

TEST_F(LocalConfigTest, ALinkAsTheSettingsFileIsNeitherReadNorWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/other.json";
    writeFile(target, R"({"enableAR":false})");
    QDir().mkpath(QFileInfo(settingsPath()).path());
    ASSERT_TRUE(QFile::link(target, settingsPath()));

    CLocalConfig* c = config();
    EXPECT_TRUE(c->enableAR()); // the target was not read
    EXPECT_TRUE(logText().contains("config: refusing the link at " + settingsPath())) << logText().toStdString();
    c->saveKeyValue("firstUseApp", "1");
    c->flush();
    EXPECT_EQ(readFile(target), R"({"enableAR":false})");
    // The write replaced the link itself by a regular file, which is why the target above kept its
    // content.
    EXPECT_FALSE(QFileInfo(settingsPath()).isSymLink());
    EXPECT_EQ(readFile(settingsPath()), R"({"firstUseApp":"1"})");
    // The mask covers the group and other bits of Qt's permission flags, so any right for somebody
    // else fails the check.
    EXPECT_EQ(QFile::permissions(settingsPath()) & 0x0077, 0); // the user's only
}

// Pairs of a save and a look at the flag show which calls compare with the stored value. The flush
// between them clears the flag, so that each check sees the effect of the latest save alone.
TEST_F(LocalConfigTest, ChangedFlagFollowsRealChanges)
{
    CLocalConfig* c = config();
    c->saveKeyValue("net_cache_qoe", ""); // missing reads as empty text: nothing changes
    EXPECT_FALSE(c->hasPendingChanges());

    c->saveKeyValue("net_cache_qoe", "v1");
    EXPECT_TRUE(c->hasPendingChanges());
    c->flush();
    EXPECT_FALSE(c->hasPendingChanges());
    c->saveKeyValue("net_cache_qoe", "v1"); // the same value again marks no second change
    EXPECT_FALSE(c->hasPendingChanges());

    c->saveCurCameraName("cam");
    c->saveCurMicName("mic");
    EXPECT_TRUE(c->hasPendingChanges());
    c->flush();
    // Both names sit inside one section, so the comparison has to look at the single key there and
    // not at the section as a whole.
    c->saveCurCameraName("cam");
    c->saveCurMicName("mic");
    EXPECT_FALSE(c->hasPendingChanges());

    // The switches and plain variants are stored without comparison.
    c->saveARValue(true);
    EXPECT_TRUE(c->hasPendingChanges());
    c->flush();
    c->saveKeyQVariant("x", 1);
    EXPECT_TRUE(c->hasPendingChanges());
    c->flush();
    // An empty key stores nothing, yet marks a change.
    c->saveKeyValue("", "v");
    EXPECT_TRUE(c->hasPendingChanges());
    c->flush();

    const QJsonObject file = fileObject();
    EXPECT_EQ(file.value("net_cache_qoe").toString(), "v1");
    EXPECT_EQ(file.value("enableAR"), QJsonValue(true));
    // Two separate saves ended up in one section; the second did not replace the first.
    EXPECT_EQ(file.value("device").toObject(), (QJsonObject { { "camera", "cam" }, { "micphone", "mic" } }));
    EXPECT_FALSE(file.contains(""));
}

TEST_F(LocalConfigTest, SectionsKeepTheirOtherKeys)
{
    writeFile(settingsPath(), R"({"device":{"camera":"c1","speaker":"s1"},"General":"garbage"})");
    CLocalConfig* c = config();
    c->saveCurMicName("m1");
    // Writes the file at once and takes the pending microphone name along, which is why no flush
    // follows.
    c->saveLastStartTimeForCrashCheck(); // a section that is not an object starts empty
    const QJsonObject file = fileObject();
    // The "speaker" key is one the test never saves, and it is still carried over.
    EXPECT_EQ(file.value("device").toObject(),
        (QJsonObject { { "camera", "c1" }, { "speaker", "s1" }, { "micphone", "m1" } }));
    EXPECT_EQ(file.value("General").toObject().keys(), QStringList { "starttime" });
}

TEST_F(LocalConfigTest, LegacySecretsReadBackCompleteAndMoveToTheKeychain)
{
    // A: every secret in clear; B: only the authorization in clear, the rest in its item; C: all in its item;
    // Z: an item of a student no longer listed.
    writeFile(settingsPath(),
        compact(QJsonObject { { "login-students",
            QJsonArray {
                QJsonObject { { "studentId", "A" }, { "userName", "Ann" }, { "parentId", "pA" },
                    { "cacheUrl", "https://a" }, { "Authorization", "authA" }, { "userToken", "tokA" },
                    { "cacheString", "[{\"c\":1}]" } },
                QJsonObject { { "studentId", "B" }, { "userName", "Bo" }, { "parentId", "pB" },
                    { "cacheUrl", "https://b" }, { "Authorization", "authB-new" } },
                QJsonObject {
                    { "studentId", "C" }, { "userName", "Cy" }, { "parentId", "pC" }, { "cacheUrl", "https://c" } },
            } } }));
    // The old authorization tests which side wins: clear text from the file goes before the
    // keychain item, and the item fills only what the file lacks.
    putKeychainItem("B", { { "Authorization", "authB-old" }, { "userToken", "tokB" }, { "cacheString", "ckB" } });
    putKeychainItem("C", { { "Authorization", "authC" }, { "userToken", "tokC" }, { "cacheString", "ckC" } });
    putKeychainItem("Z", { { "Authorization", "authZ" }, { "userToken", "tokZ" }, { "cacheString", "ckZ" } });

    // Used before and after the move, so both starts must give the same records although the
    // secrets come from different places.
    const auto expectComplete = [](CLocalConfig* c) {
        const QVariantList records = c->loadKeyQVariant("login-students").toList();
        ASSERT_EQ(records.size(), 3);
        const QVariantMap a = records[0].toMap(), b = records[1].toMap(), cc = records[2].toMap();
        EXPECT_EQ(a.value("Authorization").toString(), "authA");
        EXPECT_EQ(a.value("userToken").toString(), "tokA");
        EXPECT_EQ(a.value("cacheString").toString(), "[{\"c\":1}]");
        EXPECT_EQ(a.value("userName").toString(), "Ann");
        EXPECT_EQ(b.value("Authorization").toString(), "authB-new");
        EXPECT_EQ(b.value("userToken").toString(), "tokB");
        EXPECT_EQ(b.value("cacheString").toString(), "ckB");
        EXPECT_EQ(cc.value("Authorization").toString(), "authC");
        EXPECT_EQ(cc.value("userToken").toString(), "tokC");
        EXPECT_EQ(cc.value("cacheString").toString(), "ckC");
        EXPECT_EQ(cc.value("cacheUrl").toString(), "https://c");
    };

    CLocalConfig* c = config();
    expectComplete(c);
    EXPECT_TRUE(c->hasPendingChanges()); // the clear-text secrets are still in the file
    c->flush();

    const QByteArray text = readFile(settingsPath());
    // "authB" matches the old and the new value alike. The last two are field names, which must be
    // gone as well and not merely be empty.
    for (const char* secret : { "authA", "tokA", "authB", "tokB", "ckB", "authC", "cacheString", "Authorization" })
        EXPECT_FALSE(text.contains(secret)) << secret;
    const QJsonArray records = fileObject().value("login-students").toArray();
    ASSERT_EQ(records.size(), 3);
    for (const QJsonValue& r : records)
        EXPECT_EQ(r.toObject().keys(), (QStringList { "cacheUrl", "parentId", "studentId", "userName" }));

    // A gained an item, B and C kept theirs, and Z's was removed because no record names that
    // student.
    EXPECT_EQ(m_keychain->size(), 3u);
    EXPECT_EQ(QJsonDocument::fromJson(keychainItem("A").toUtf8()).object(),
        (QJsonObject { { "Authorization", "authA" }, { "userToken", "tokA" }, { "cacheString", "[{\"c\":1}]" } }));
    EXPECT_EQ(QJsonDocument::fromJson(keychainItem("B").toUtf8()).object(),
        (QJsonObject { { "Authorization", "authB-new" }, { "userToken", "tokB" }, { "cacheString", "ckB" } }));
    EXPECT_EQ(keychainItem("Z"), "");

    // The next start reads the same complete records from file and keychain, with nothing left to move.
    c = reopen();
    expectComplete(c);
    EXPECT_FALSE(c->hasPendingChanges());

    // Forgetting a student removes its item.
    QVariantList list = c->loadKeyQVariant("login-students").toList();
    list.removeFirst();
    c->saveKeyQVariant("login-students", list);
    // The item is removed with the write, so the flush is needed before looking into the keychain.
    c->flush();
    EXPECT_EQ(keychainItem("A"), "");
    EXPECT_NE(keychainItem("B"), "");
    EXPECT_EQ(m_keychain->size(), 2u);
}

// A keychain that refuses must neither block the file nor push the secrets into it. They stay in
// the running store, and the log names the student but none of the values.
TEST_F(LocalConfigTest, KeychainFailureKeepsSecretsInMemoryAndOutOfFileAndLog)
{
    // Set before the store exists, so no call of this test reaches a working keychain.
    m_keychain->setFailing(true);
    CLocalConfig* c = config();
    const QVariantMap record { { "studentId", "S1" }, { "userName", "Sue" }, { "parentId", "p" },
        { "cacheUrl", "https://s" }, { "Authorization", "secret-auth" }, { "userToken", "secret-token" },
        { "cacheString", "secret-cookies" } };
    c->saveKeyQVariant("login-students", QVariantList { record });
    c->flush();
    EXPECT_FALSE(c->hasPendingChanges()); // the file itself was written

    const QByteArray text = readFile(settingsPath());
    EXPECT_EQ(fileObject().value("login-students").toArray().first().toObject().keys(),
        (QStringList { "cacheUrl", "parentId", "studentId", "userName" }));
    EXPECT_FALSE(text.contains("secret"));
    // The record in memory is still complete, so the current run can go on with the sign-in.
    EXPECT_EQ(c->loadKeyQVariant("login-students").toList().first().toMap(), record);

    const QString log = logText();
    EXPECT_TRUE(log.contains("keychain: storing the sign-in of student S1 failed")) << log.toStdString();
    EXPECT_FALSE(log.contains("secret-")) << log.toStdString();

    // An unreadable item at the next start leaves the fields empty.
    EXPECT_EQ(reopen()->loadKeyQVariant("login-students").toList().first().toMap().value("userToken").toString(), "");
}

TEST_F(LocalConfigTest, AWriteWaitingForTheKeychainHoldsNoReaderOrWriterUp)
{
    auto hanging = std::make_shared<HangingKeychain>();
    macos::Keychain::setShared(hanging);
    CLocalConfig* c = config();
    c->saveKeyQVariant("login-students", QVariantList { QVariantMap { { "studentId", "S1" }, { "userToken", "t" } } });
    // On a thread of its own, because this flush does not return until the keychain is let go.
    std::thread writer([c] { c->flush(); });
    // Waits until the keychain has really been entered; checking earlier could find the store idle
    // and prove nothing.
    while (hanging->calls.load() == 0)
        std::this_thread::yield();

    // The write is inside the keychain now: the map stays free for everybody else.
    auto others = std::async(std::launch::async, [c] {
        c->saveCurCameraName("cam-2");
        return c->loadCurCameraName() + "/" + c->loadKeyValue("firstUseApp");
    });
    // A limited wait: if the store kept its map locked, the test would fail here instead of
    // hanging, and the release below would still free all the threads.
    const bool answered = others.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(answered);
    // The camera name was saved after the running write had begun, so that write must not count it
    // as done.
    EXPECT_TRUE(c->hasPendingChanges());
    // Has to come before the join, since the writer is still inside the keychain.
    hanging->release();
    writer.join();
    EXPECT_EQ(others.get(), "cam-2/");
    // Writes the name that came in during the first write.
    c->flush();
    EXPECT_EQ(fileObject().value("device").toObject().value("camera").toString(), "cam-2");
}

TEST_F(LocalConfigTest, KeychainThatDoesNotAnswerCountsAsUnavailableWithOneLogLine)
{
    auto hanging = std::make_shared<HangingKeychain>();
    // Gives up on a call after 30 ms, while the keychain behind it does not answer until it is
    // released.
    macos::Keychain::setShared(std::make_shared<macos::DeadlineKeychain>(hanging, std::chrono::milliseconds(30)));
    // Two students, so that a second read would be tried if the first timeout did not count for
    // the whole run.
    writeFile(settingsPath(), R"({"login-students":[{"studentId":"S1","userName":"s"},{"studentId":"S2"}]})");
    CLocalConfig* c = config();
    // Start-up waited for one read only; the records come without secrets.
    EXPECT_EQ(hanging->calls.load(), 1);
    EXPECT_EQ(c->loadKeyQVariant("login-students").toList().value(1).toMap().value("userToken").toString(), "");

    // A sign-in of this run keeps its secrets in memory; the file never gets them.
    QVariantList list = c->loadKeyQVariant("login-students").toList();
    QVariantMap first = list.value(0).toMap();
    first.insert("userToken", "secret-token");
    // toMap() gave a copy, so the changed record has to be put back into the list.
    list[0] = first;
    c->saveKeyQVariant("login-students", list);
    c->flush();
    // A further change makes a second write, which must not try the keychain again or add another
    // log line.
    c->saveKeyValue("firstUseApp", "1");
    c->flush();
    EXPECT_FALSE(c->hasPendingChanges());
    EXPECT_FALSE(readFile(settingsPath()).contains("secret"));
    EXPECT_EQ(
        c->loadKeyQVariant("login-students").toList().value(0).toMap().value("userToken").toString(), "secret-token");
    // Still the one read from the start: neither of the two writes asked the keychain.
    EXPECT_EQ(hanging->calls.load(), 1);
    EXPECT_EQ(logText().count("keychain: "), 1) << logText().toStdString();
    EXPECT_TRUE(logText().contains("keychain: not available for this run")) << logText().toStdString();
    hanging->release();
}

// Missing secrets in a record mean that they are not known, not that they are empty. Storing them
// as blanks would destroy a sign-in that was only out of reach for a while.
TEST_F(LocalConfigTest, RecordWithoutSecretsLeavesItsItemAlone)
{
    // Its item could not be read at start (the keychain was locked): the next write must not blank it.
    putKeychainItem("S", { { "Authorization", "a" }, { "userToken", "t" }, { "cacheString", "c" } });
    m_keychain->setFailing(true);
    writeFile(settingsPath(), R"({"login-students":[{"studentId":"S","userName":"s"}]})");
    CLocalConfig* c = config();
    // Works again before the write, so a blank item would really be stored if the store tried to.
    m_keychain->setFailing(false);
    c->saveKeyValue("firstUseApp", "1");
    c->flush();
    EXPECT_EQ(QJsonDocument::fromJson(keychainItem("S").toUtf8()).object().value("userToken").toString(), "t");
}

TEST_F(LocalConfigTest, FailedWriteIsLoggedAndRetriedByTheNextWakeUp)
{
    ScopedEnv interval("LUMO_SETTINGS_FLUSH_MS", "20");
    CLocalConfig* c = config();
    // Puts a good file in place and creates the folder, which must exist before it can be made
    // read-only.
    c->saveLastStartTimeForCrashCheck();
    const QByteArray before = readFile(settingsPath());

    ReadOnlyFolder folder(QFileInfo(settingsPath()).path());
    if (folder.writable())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    c->saveKeyValue("net_cache_qoe", "kept");
    c->flush();
    // The change stays marked after the failure, and that mark is what makes the next wake-up try
    // again.
    EXPECT_TRUE(c->hasPendingChanges());
    EXPECT_EQ(readFile(settingsPath()), before);
    EXPECT_TRUE(logText().contains("config write failed: " + settingsPath())) << logText().toStdString();

    folder.restore();
    // No flush from here on: waitFor() runs the event loop, so the 20 ms timer does the writing.
    ASSERT_TRUE(waitFor([&] { return fileObject().value("net_cache_qoe").toString() == "kept"; }));
    // Waited for separately, as the new file can be seen before the flag is cleared.
    EXPECT_TRUE(waitFor([&] { return !c->hasPendingChanges(); }));
}

TEST_F(LocalConfigTest, ReleaseWritesWhatAFailedWriteLeftPending)
{
    CLocalConfig* c = config();
    c->saveLastStartTimeForCrashCheck();
    {
        // Lives only in this block, so the folder is writable again by the time the store is
        // released.
        ReadOnlyFolder folder(QFileInfo(settingsPath()).path());
        if (folder.writable())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        c->saveCurCameraName("cam-9");
        c->flush();
        EXPECT_TRUE(c->hasPendingChanges());
    }
    // The event loop never runs in this test, so no wake-up can have written the name; it has to
    // be the release.
    CLocalConfig::PureInstance();
    EXPECT_EQ(fileObject().value("device").toObject().value("camera").toString(), "cam-9");
    CLocalConfig::PureInstance(); // a second release does nothing
}

TEST_F(LocalConfigTest, WriterWakeUpWritesPendingChanges)
{
    ScopedEnv interval("LUMO_SETTINGS_FLUSH_MS", "20");
    CLocalConfig* c = config();
    c->saveGPUValue(false);
    // saveGPUValue() only marks the change, so a file can appear here only through the timer.
    ASSERT_TRUE(waitFor([] { return QFile::exists(settingsPath()); }));
    EXPECT_EQ(fileObject().value("enableGPU"), QJsonValue(false));
    // The default is true, so false must have come from the file.
    EXPECT_FALSE(reopen()->enableGPU());
}

// Four threads save 200 values each while flushes from those threads and wake-ups on the main
// thread write the file. No save may be lost when it falls into a running write.
TEST_F(LocalConfigTest, SavesFromManyThreadsAllReachTheFile)
{
    ScopedEnv interval("LUMO_SETTINGS_FLUSH_MS", "1");
    CLocalConfig* c = config();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([c, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread and number together make each key unique, from "k0_0" to "k3_199", so the
                // final count shows whether one is missing.
                c->saveKeyValue(QString("k%1_%2").arg(t).arg(i), QString::number(i));
                // True for 0, 50, 100 and 150, so there are 16 flushes in all, spread among the
                // saves.
                if (i % 50 == 0)
                    c->flush();
            }
        });
    }
    for (int n = 0; n < 20; ++n) {
        // Lets the 1 ms timer fire here while the threads are still saving.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
    // The threads use the store through a bare pointer, so all of them must have ended before it
    // is released.
    for (std::thread& th : threads)
        th.join();
    CLocalConfig::PureInstance();
    EXPECT_EQ(fileObject().size(), 800);
}

TEST(LocalConfigHelpers, SubDataLookupAndStore)
{
    QMap<QString, QVariant> map;
    // A marker value: after the two failed lookups it must still be 7, as a lookup writes its
    // result only on success.
    QVariant out(7);
    EXPECT_FALSE(CLocalConfig::jsonSubData_Set(map, "", 1));
    EXPECT_TRUE(CLocalConfig::jsonSubData_Set(map, "a", 1));
    EXPECT_FALSE(CLocalConfig::jsonSubData_Get(map, "", out));
    EXPECT_FALSE(CLocalConfig::jsonSubData_Get(map, "b", out));
    EXPECT_EQ(out, QVariant(7));
    EXPECT_TRUE(CLocalConfig::jsonSubData_Get(map, "a", out));
    EXPECT_EQ(out, QVariant(1));

    EXPECT_FALSE(readConfigFromFile(map, ""));
    EXPECT_FALSE(readConfigFromFile(map, "/nonexistent/config.json"));
    // The one entry is "a" from above. A failed read neither clears the map nor adds to it.
    EXPECT_EQ(map.size(), 1); // left alone
    EXPECT_FALSE(writeConfigToFile(map, ""));
}
