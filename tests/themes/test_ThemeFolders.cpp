// The cache root and its folders, the class information and the request address.
#include "BodyServer.h"
#include "ImageLimits.h"
#include "LocalServer.h"
#include "TestPictures.h"
#include "ThemeFiles.h"
#include "ThemeTestEnv.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>

using namespace themetest;

namespace {

// Missing parent folders are made first, so a nested path such as a/.b/c/deep can be given in one
// call.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, "x");
}

// Makes path impossible to remove, also for root (immutable attribute), else through the folder's rights.
bool makeUnremovable(const QString& file, const QString& folder)
{
    // The exit code is 0 only if the attribute was really set, which takes privileges and a file
    // system that supports it. Otherwise the folder loses its write right, because removing an
    // entry needs write access to the folder that holds it, not to the entry itself.
    if (QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), file }) == 0)
        return true;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// Undoes both ways of makeUnremovable without asking which one was used; undoing the unused one
// does no harm. Without this call the temporary cache folder could not be cleared afterwards.
void makeRemovable(const QString& file, const QString& folder)
{
    QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), file });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class ThemeFolders : public ThemeTest
{
};

} // namespace

// Deletion has to empty the folder but leave the folder itself. The outside file is reachable
// through a link, so it would vanish if the deletion descended into linked folders.
TEST_F(ThemeFolders, DeleteDirectoryEmptiesNestedAndHiddenEntriesAndRemovesLinksNotTheirTargets)
{
    const QString root = cache() + "/ThemeItems/7";
    touch(root + "/.hidden");
    touch(root + "/bg");
    touch(root + "/a/.b/c/deep");
    QDir().mkpath(root + "/empty/sub");
    QTemporaryDir outside;
    touch(outside.path() + "/keep/me");
    ASSERT_TRUE(QFile::link(outside.path() + "/keep", root + "/link"));
    // A dangling link does not exist as far as QFileInfo::exists is concerned, so it tests removal
    // that does not depend on that question. Qt lists such links only with QDir::System, hence
    // that filter in the check below.
    ASSERT_TRUE(QFile::link(outside.path() + "/gone", root + "/dangling"));

    EXPECT_TRUE(m_tm->DeleteDirectory(root));

    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep/me"));
}

// One entry that cannot be removed must neither keep the call running for good nor stop its
// neighbours from being deleted. The result is still true, so callers cannot read it as "the
// folder is now empty".
TEST_F(ThemeFolders, DeleteDirectorySkipsWhatCannotGoAndEnds)
{
    const QString root = cache() + "/ThemeItems/8";
    const QString stuckFolder = root + "/stuck";
    const QString stuck = stuckFolder + "/file";
    touch(stuck);
    touch(root + "/other/file");
    touch(root + "/z");
    if (!makeUnremovable(stuck, stuckFolder))
        GTEST_SKIP() << "no way to make an entry unremovable here";

    EXPECT_TRUE(m_tm->DeleteDirectory(root));
    // The state is noted before the rights are restored, and the restoring comes before the
    // checks, so the folder can be cleaned up whatever they find.
    const bool stuckStays = QFileInfo::exists(stuck);
    makeRemovable(stuck, stuckFolder);

    EXPECT_TRUE(stuckStays);
    EXPECT_TRUE(QFileInfo::exists(stuckFolder));
    EXPECT_FALSE(QFileInfo::exists(root + "/other"));
    EXPECT_FALSE(QFileInfo::exists(root + "/z"));
}

TEST_F(ThemeFolders, DeleteDirectoryOfAMissingFolderIsFalseAndReported)
{
    const QString missing = cache() + "/ThemeItems/404";
    EXPECT_FALSE(m_tm->DeleteDirectory(missing));
    EXPECT_TRUE(allTraces().contains("app_theme_themeManager_DeleteDirectory") && allTraces().contains(missing));
}

TEST_F(ThemeFolders, CreateThemeImgDirMakesOneLevelOnly)
{
    // The parent ThemeListImg is missing, so nothing is made, not even the first level. Callers
    // have to create nested folders one level at a time, from the top down.
    m_tm->CreateThemeImgDir("ThemeListImg/7/1");
    EXPECT_FALSE(QFileInfo::exists(cache() + "/ThemeListImg"));
    m_tm->CreateThemeImgDir("ThemeListImg");
    touch(cache() + "/ThemeListImg/kept");
    // Calling it again for an existing folder must leave the content alone.
    m_tm->CreateThemeImgDir("ThemeListImg");
    EXPECT_TRUE(QFileInfo::exists(cache() + "/ThemeListImg/kept"));
}

TEST_F(ThemeFolders, AnEmptyCacheRootWritesCreatesAndDeletesNothing)
{
    const QString root = cache();
    touch(root + "/ThemeItems/5/bg");
    // With an empty root, a path built as root + "/historyThemeId.txt" would point at the top of
    // the file system. The calls below must therefore do nothing, and even a full path to an
    // existing folder is refused.
    cachePath.clear();

    EXPECT_FALSE(m_tm->DeleteDirectory(root + "/ThemeItems/5"));
    m_tm->DeleteDir("ThemeItems");
    m_tm->CreateThemeImgDir("lumo-empty-root-check");
    m_tm->historyThemeIdFileExist(5);

    EXPECT_TRUE(QFileInfo::exists(root + "/ThemeItems/5/bg"));
    EXPECT_FALSE(QFileInfo::exists("/historyThemeId.txt"));
    EXPECT_FALSE(QFileInfo::exists("/lumo-empty-root-check"));
    // The shared cache path gets its old value back for whatever runs after this body.
    cachePath = root;
}

TEST_F(ThemeFolders, TheServiceIsOneAndKeepsTheClassInformationUnchanged)
{
    EXPECT_EQ(ThemeManager::getInstance(), m_tm);
    EXPECT_NE(m_tm, nullptr);
    // Values are kept as given, empty ones included; encoding happens only when an address is
    // built.
    m_tm->setClassInfo("", "u 2", "");
    EXPECT_EQ(m_tm->m_classId, "");
    EXPECT_EQ(m_tm->m_userId, "u 2");
    EXPECT_EQ(m_tm->m_authorization, "");
    m_tm->setClassInfo("c/9", "u?1", kAuthorization);
    EXPECT_EQ(m_tm->m_authorization, kAuthorization);

    // Both ids are percent-encoded: c/9 becomes c%2F9 and u?1 becomes u%3F1. Unencoded, the slash
    // would add a path segment and the question mark would start a query.
    const QString url = ThemeManager::skinRequestUrl("c/9", "u?1", "pcapp/theme/force");
    EXPECT_EQ(url,
        QString::fromStdString(m_server.baseUrl())
            + "/rest/classroomgw/api/noncore/class/c%2F9/student/u%3F1/pcapp/theme/force");
    EXPECT_TRUE(allTraces().contains("classId: c/9, userId: u?1"));
    EXPECT_FALSE(allTraces().contains(kAuthorization));
}

TEST(ThemeFileNames, ImageNamesFromTheirAddresses)
{
    const QString digest = ThemeFiles::resourceFileName("http://h/x/..");
    EXPECT_EQ(digest.size(), 40);
    // The name is the last path segment without percent signs and without its last extension, so
    // bg%20main.png gives bg20main and a.b.png gives a.b. The digest steps in where that would
    // give no usable name: an empty segment, dots alone, a space or a query. It also replaces
    // names starting with tmp_, the prefix of unfinished downloads.
    const struct
    {
        const char* url;
        const char* name; // nullptr: the URL's digest
    } cases[] = {
        { "http://h/skin/bg%20main.png", "bg20main" },
        { "http://h/skin/a.b.png", "a.b" },
        { "http://h/skin/plain", "plain" },
        { "http://h/skin/", nullptr },
        { "http://h/skin/..", nullptr },
        { "http://h/skin/..png", nullptr },
        { "http://h/skin/tmp_bg.png", nullptr },
        { "http://h/skin/a b.png", nullptr },
        { "http://h/skin/img?id=3.png", nullptr },
    };
    for (const auto& c : cases) {
        const QString name = ThemeFiles::resourceFileName(c.url);
        if (c.name)
            EXPECT_EQ(name, c.name) << c.url;
        else
            EXPECT_TRUE(name.size() == 40 && ThemeFiles::isSafeFileName(name)) << c.url << " " << name.toStdString();
    }
    // Neither address has a file name, so both use digests, which must differ or two images would
    // share one cache file.
    EXPECT_NE(ThemeFiles::resourceFileName("http://h/a/"), ThemeFiles::resourceFileName("http://h/b/"));

    // The scheme alone decides, without regard to case; the host need not exist.
    EXPECT_TRUE(ThemeFiles::isFetchable("http://127.0.0.1:1/a.png"));
    EXPECT_TRUE(ThemeFiles::isFetchable("HTTPS://h/a.png"));
    EXPECT_FALSE(ThemeFiles::isFetchable("file:///etc/passwd"));
    EXPECT_FALSE(ThemeFiles::isFetchable("qrc:/img/a.png"));
    EXPECT_FALSE(ThemeFiles::isFetchable("ftp://h/a.png"));
    EXPECT_FALSE(ThemeFiles::isFetchable(""));
}

TEST(ThemeFileNames, ADownloadKeepsAnExistingFinalFileWhenItCannotMoveOntoIt)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/tmp_a";
    const QString final = dir.path() + "/a";
    writeFile(tmp, "new");
    EXPECT_TRUE(ThemeFiles::keepDownloaded(tmp, final));
    EXPECT_EQ(readFile(final), "new");

    // When the final file is already there, the call succeeds, keeps the old content "new" and
    // drops the temporary file.
    writeFile(tmp, "newer");
    EXPECT_TRUE(ThemeFiles::keepDownloaded(tmp, final));
    EXPECT_EQ(readFile(final), "new");
    EXPECT_FALSE(QFileInfo::exists(tmp));

    // With no folder to move into, the call fails, and the temporary file is removed all the same,
    // so no outcome leaves one behind.
    writeFile(tmp, "lost");
    EXPECT_FALSE(ThemeFiles::keepDownloaded(tmp, dir.path() + "/missing/a"));
    EXPECT_FALSE(QFileInfo::exists(tmp));
}

// Skin images and teacher photos come through here: a picture whose header names 12000 x 12000 pixels is not kept,
// a host that drips its answer fails within the low-speed window, and one that sends without end, announces more
// than a picture can be or cuts its body short fails within the byte bound, leaving nothing on disk.
TEST(ThemeFileDownload, AHugePictureADrippingHostOrABodyBeyondItsBoundIsAFailedDownload)
{
    ::setenv("LUMO_TRANSFER_LOW_SPEED_MS", "300", 1);
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply fine;
    fine.body = pictureBytes(8, 8, Qt::red, "PNG").toStdString();
    server.setReply("GET", "/small.png", fine);
    LocalServer::Reply huge;
    huge.body = hugePng(12000, 12000).toStdString();
    server.setReply("GET", "/huge.png", huge);
    LocalServer::Reply drip;
    drip.body.assign(4096, 'x');
    drip.dripMs = 50;
    server.setReply("GET", "/drip.png", drip);

    BodyServer endless(BodyServer::Body::Endless);
    BodyServer announced(BodyServer::Body::EndlessDeclared);
    BodyServer cut(BodyServer::Body::CutShort, patternBytes(400, 300, "PNG").toStdString());

    QTemporaryDir dir;
    struct Case
    {
        std::string base;
        const char* path;
        ThemeFiles::Outcome outcome;
    };
    const std::string local = server.baseUrl();
    for (const Case& c : { Case { local, "/small.png", ThemeFiles::Outcome::Stored },
             Case { local, "/huge.png", ThemeFiles::Outcome::Failed },
             Case { local, "/drip.png", ThemeFiles::Outcome::Failed },
             Case { endless.baseUrl(), "/endless.png", ThemeFiles::Outcome::Failed },
             Case { announced.baseUrl(), "/announced.png", ThemeFiles::Outcome::Failed },
             Case { cut.baseUrl(), "/cut.png", ThemeFiles::Outcome::Failed } }) {
        SCOPED_TRACE(c.path);
        const QString tmp = dir.path() + "/tmp_a";
        // Each row gets its own final name, such as asmall.png, so a file stored by one row cannot
        // satisfy another. The temporary name is shared, which is why it must be gone after every
        // row.
        const QString final = dir.path() + "/a" + QString(c.path).mid(1);
        QElapsedTimer clock;
        clock.start();
        const ThemeFiles::Result result = ThemeFiles::download(QString::fromStdString(c.base) + c.path, tmp, final);
        // A generous ceiling: it shows that the call ends by itself, even for the hosts that never
        // finish their answer.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(QFileInfo::exists(final), c.outcome == ThemeFiles::Outcome::Stored);
        EXPECT_FALSE(QFileInfo::exists(tmp));
    }
    // The endless host was cut off near the bound (what the sockets held besides), the announced one at once.
    EXPECT_LT(endless.sent(), 2 * ImageLimits::MaxFileBytes);
    EXPECT_LT(announced.sent(), ImageLimits::MaxFileBytes / 4);
    ::unsetenv("LUMO_TRANSFER_LOW_SPEED_MS");
}

TEST(ThemeCacheRoot, TheFirstInstanceTakesTheFrameworksCacheFolderWithForwardSlashes)
{
    // The cache root is worked out when the single instance is created, so this can be observed
    // only once per process and before any other test has asked for the service.
    if (ThemeManager::m_instance)
        GTEST_SKIP() << "the service was created by an earlier test of this process";
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // The backslash is an ordinary character in a Linux path, and the expected root shows it
    // turned into a forward slash: data\home becomes data/home.
    qputenv("XDG_DATA_HOME", (dir.path() + "/data\\home").toUtf8());
    cachePath.clear();
    ThemeManager* first = ThemeManager::getInstance();
    const QString root = cachePath;
    qputenv("XDG_DATA_HOME", saved);

    EXPECT_EQ(root, dir.path() + "/data/home/LuMoVenxo/Partitions/brenzo");
    EXPECT_EQ(ThemeManager::getInstance(), first);
}
