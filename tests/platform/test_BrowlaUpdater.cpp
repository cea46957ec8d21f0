/*
 * Drives the updater from the offer to the installed folder against the fixture's server, and
 * calls UpdateInstaller directly where a process has to end or be killed. The usual path is check,
 * newVersion, download, result, install, exit, and then UpdateInstaller::finish(), which swaps the
 * folders. The answers come through the recording callback, so a test waits for one before it
 * makes the call that depends on it. The version in config.json and the folders beside the
 * application folder show what was really done on disk. Shell scripts stand in for the
 * application's programs.
 */
#include "UpdaterTestSupport.h"

#include "UpdateInstaller.h"

#include <FileManager.h>

#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

// The fixture base is complete before SetUp runs, so server, config and variables are in place
// when the updater is initialised. TearDown releases the updater while callback still exists.
class BrowlaUpdater : public ::testing::Test, public UpdaterServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started);
        Browla_UpdateInit(&callback);
    }
    void TearDown() override { Browla_UpdateRelease(); }

    // Offers version 1.2.0 with the given package body and announced size and digest.
    void offer(
        const std::string& body, long long size, const std::string& digest, const std::string& url = "/update/package")
    {
        // Size and digest are taken as given and may contradict the body. The manifest carries no
        // signature, so a download from this offer can only be used to test what is refused before
        // the signature counts.
        serveManifest(manifestJson("1.2.0", "promot", url, size, digest));
        servePackage(body);
        Browla_UpdateCheckNewVersion(false);
        // The download needs a standing offer, hence the wait. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|promot");
    }

    RecordingUpdateCallBack callback;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(BrowlaUpdater, OfferAsksWithVersionAndChannel)
{
    const std::string package(300 * 1024, 'p');
    offer(package, static_cast<long long>(package.size()), sha256Hex(package));
    const auto requests = server.requests();
    // Must be fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/update/manifest");
    // Version and channel are those of the fixture's config.json.
    EXPECT_EQ(requests.front().params.find("version")->second, "1.0.0");
    EXPECT_EQ(requests.front().params.find("channel")->second, "linux");
}

TEST_F(BrowlaUpdater, SameOrOlderVersionIsTheLatest)
{
    // None of these is newer than 1.0.0: the same version, one with a lower first part in spite of
    // its 12, and one with fewer parts.
    for (const char* version : { "1.0.0", "0.9.12", "1" }) {
        serveManifest(manifestJson(version, "promot", "/update/package", 10, sha256Hex("x"), "已是最新"));
        Browla_UpdateCheckNewVersion(true);
        // The event carries the installed version, so it says 1.0.0 even when the manifest names
        // 0.9.12; the leading 1 is the manual flag passed in above.
        EXPECT_EQ(callback.waitFor("latest").detail, "1|1.0.0|已是最新") << version;
    }
    // None of the checks left an offer behind, so there is nothing to download.
    Browla_UpdateDownloadStart();
    EXPECT_EQ(callback.waitFor("result").detail, "IGNORE|no new version offered");
}

TEST_F(BrowlaUpdater, BadManifestsAreErrors)
{
    // Each row breaks one thing. "abc" is not 64 hex digits, a size of 0 is no package, plain http
    // is refused for a host that is not loopback, and ftp is refused even on loopback. The last
    // body is a valid JSON object behind 70 KiB of blanks, so only its length can be the reason.
    const struct
    {
        int status;
        std::string body;
        const char* expected; // part of the error text
    } cases[] = {
        { 500, "", "HTTP status 500" },
        { 200, "not json", "not a JSON object" },
        { 200, manifestJson("1.2.0", "promot", "/update/package", 10, "abc"), "SHA-256" },
        { 200, manifestJson("1.2.0", "promot", "/update/package", 0, sha256Hex("x")), "size" },
        { 200, manifestJson("1.2.0", "promot", "http://10.0.0.1/update/package", 1, sha256Hex("x")), "not https" },
        { 200, manifestJson("1.2.0", "promot", "ftp://127.0.0.1/update/package", 1, sha256Hex("x")), "not https" },
        { 200, std::string(70 * 1024, ' ') + "{}", "too large" },
    };
    for (const auto& c : cases) {
        server.setReply("GET", "/update/manifest", { c.status, c.body, {}, 0, false });
        Browla_UpdateCheckNewVersion(false);
        const UpdaterEvent e = callback.waitFor("error");
        EXPECT_NE(e.detail.find(c.expected), std::string::npos) << c.expected << ": " << e.detail;
    }
    // waitFor passes over events of other kinds, so the whole record is searched for an offer that
    // slipped through.
    for (const UpdaterEvent& e : callback.events())
        EXPECT_NE(e.kind, "newVersion");
}

TEST_F(BrowlaUpdater, MissingHostAndUntrustedServerAreErrors)
{
    writeConfig("");
    Browla_UpdateCheckNewVersion(false);
    EXPECT_EQ(callback.waitFor("error").detail, "no update host configured");

    // The config is read again at each check, so a rewritten file counts without a new
    // initialisation.
    writeConfig(server.baseUrl());
    env.unset("LUMO_UPDATE_CA_FILE");
    // The manifest is a good one, which leaves the missing authority as the reason for the
    // failure.
    serveManifest(manifestJson("1.2.0", "promot", "/update/package", 1, sha256Hex("x")));
    Browla_UpdateCheckNewVersion(false);
    EXPECT_NE(callback.waitFor("error").detail.find("update check failed"), std::string::npos);
    EXPECT_TRUE(server.requests().empty()) << "no request reaches a server whose certificate is not trusted";
}

TEST_F(BrowlaUpdater, PlainHttpOnlyOnLoopback)
{
    LocalServer plain(LocalServer::Scheme::Http);
    ASSERT_TRUE(plain.start());
    // The package is properly signed, because this test goes on to a successful download, which an
    // unsigned offer would not reach.
    const std::string package = packageOf(folderEntries("1.2.0"));
    const std::string digest = sha256Hex(package);
    plain.setReply("GET", "/update/manifest",
        { 200,
            manifestJson("1.2.0", "force", "/update/package", static_cast<long long>(package.size()), digest, "新版本",
                key.sign("1.2.0", digest)),
            {}, 0, false });
    plain.setReply("GET", "/update/package", { 200, package, {}, 0, false });
    // Loopback is tried in both spellings, as the server's own base URL and as localhost. One
    // manifest serves both, since its package url is a bare path and the signature covers just
    // version and digest.
    for (const std::string& host : { plain.baseUrl(), "http://localhost:" + std::to_string(plain.port()) }) {
        writeConfig(host);
        Browla_UpdateCheckNewVersion(false);
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|force") << host;
        Browla_UpdateDownloadStart();
        EXPECT_EQ(callback.waitFor("result").detail, "SUCCESS|") << host;
    }
}

TEST_F(BrowlaUpdater, WrongDigestOrSizeFailsAndStagesNothing)
{
    const std::string package(4096, 'q');
    // The body has 4096 bytes in each row. Announcing 4000 makes it too large and announcing 5000
    // too short; only the first row has the right size and gets as far as the digest.
    const struct
    {
        std::string body;
        long long size;
        std::string digest;
        const char* error;
    } cases[] = {
        { package, 4096, sha256Hex("something else"), "FAILED|package digest does not match" },
        { package, 4000, sha256Hex(package), "FAILED|package larger than announced" },
        { package, 5000, sha256Hex(package), "FAILED|package size 4096 instead of 5000" },
    };
    for (const auto& c : cases) {
        offer(c.body, c.size, c.digest);
        Browla_UpdateDownloadStart();
        EXPECT_EQ(callback.waitFor("result").detail, c.error);
        EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
        // A failed download must not leave anything that an install would accept, neither from
        // this round nor from an earlier one.
        Browla_UpdateInstall();
        EXPECT_EQ(callback.waitFor("error").detail, "no checked package to install");
    }
    EXPECT_TRUE(preparedFolders().isEmpty());
}

TEST_F(BrowlaUpdater, FolderChangedAfterDownloadIsNotInstalled)
{
    serveSigned("1.1.0", packageOf(folderEntries("1.1.0")));
    Browla_UpdateCheckNewVersion(false);
    ASSERT_EQ(callback.waitFor("newVersion").detail, "1.1.0|新版本|promot");
    Browla_UpdateDownloadStart();
    ASSERT_EQ(callback.waitFor("result").detail, "SUCCESS|");
    ASSERT_EQ(preparedFolders().size(), 1);
    const QString prepared = home.path() + "/apps/" + preparedFolders().front();
    // The folder had passed its check when the download succeeded, so this shows that the install
    // checks it again instead of relying on that result.
    ASSERT_TRUE(QFile::remove(prepared + "/" + kPrograms[2]));
    Browla_UpdateInstall();
    EXPECT_NE(callback.waitFor("error").detail.find("lacks the program"), std::string::npos);
    // The changed folder is thrown away, not kept for another try.
    EXPECT_TRUE(preparedFolders().isEmpty());
    EXPECT_EQ(installedVersion(), "1.0.0");
}

TEST_F(BrowlaUpdater, ExitCancelsARunningDownload)
{
    const std::string package(1024, 's');
    serveManifest(manifestJson("1.2.0", "background", "/update/package", 1024, sha256Hex(package)));
    // The answer is held back for five seconds, which keeps the first download running through the
    // calls below.
    servePackage(package, 5000);
    Browla_UpdateCheckNewVersion(false);
    ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|background");
    Browla_UpdateDownloadStart();
    // The first download cannot have answered yet, so the next result is the refusal of this
    // second start.
    Browla_UpdateDownloadStart();
    EXPECT_EQ(callback.waitFor("result").detail, "IGNORE|download already running");
    // Gives the first download time to get as far as waiting for the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto begin = std::chrono::steady_clock::now();
    Browla_UpdateExit();
    // The limit of 3000 ms is below the server's 5000 ms delay, so this answer comes from the
    // cancel and not from the download's own end.
    EXPECT_EQ(callback.waitFor("result", 3000).detail, "CANCEL|canceled");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
}

TEST_F(BrowlaUpdater, NothingArrivesAfterRelease)
{
    serveManifest(manifestJson("1.2.0", "promot", "/update/package", 1, sha256Hex("x")));
    // Released right after this without waiting, so the check may still be under way.
    Browla_UpdateCheckNewVersion(false);
    Browla_UpdateRelease();
    // An answer that came before the release is allowed; the count from here on must not change.
    const size_t seen = callback.events().size();
    Browla_UpdateCheckNewVersion(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A second release must do no harm; TearDown adds a third.
    Browla_UpdateRelease();
    EXPECT_EQ(callback.events().size(), seen);
}

namespace {

// This process's arguments, as the installer hands them on.
std::vector<std::string> ownArguments()
{
    // The kernel ends each argument with a zero byte, so the split leaves an empty last piece:
    // "prog\0-a\0" gives "prog", "-a" and "". The loop skips the program name and that last piece
    // and keeps "-a".
    const QList<QByteArray> parts = readAll("/proc/self/cmdline").split('\0');
    std::vector<std::string> args;
    for (int i = 1; i + 1 < parts.size(); ++i)
        args.push_back(parts.at(i).toStdString());
    return args;
}

// done() is asked before the clock, so it runs at least once even with ms at 0, and once more
// after the sleep that passes the limit.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> lines(const QByteArray& text)
{
    std::vector<std::string> out;
    for (const QByteArray& line : text.split('\n'))
        out.push_back(line.toStdString());
    // Text that ends in a newline leaves one empty piece after it: "a\nb\n" splits into "a", "b"
    // and "". Just that one is dropped; other empty lines stay.
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

} // namespace

// Version N+1 signed with the shipped key: unpacked and checked beside the installed folder while the program
// runs, put in place only at the end, the new main program started with the same arguments; once it reports its
// version the old folder goes.
TEST_F(BrowlaUpdater, SignedPackageInstallsAtTheEndAndTheNewVersionStartsWithTheArguments)
{
    const QString out = home.path() + "/started.txt";
    env.set("LUMO_TEST_OUT", out.toStdString());
    serveSigned("1.1.0", packageOf(folderEntries("1.1.0", mainProgramScript(true))));
    Browla_UpdateCheckNewVersion(false);
    ASSERT_EQ(callback.waitFor("newVersion").detail, "1.1.0|新版本|promot");
    EXPECT_TRUE(Browla_UpdateCanInstall());
    Browla_UpdateDownloadStart();
    ASSERT_EQ(callback.waitFor("result").detail, "SUCCESS|");
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package")) << "the archive goes once it is unpacked";
    ASSERT_EQ(preparedFolders().size(), 1);
    const QString prepared = home.path() + "/apps/" + preparedFolders().front();
    EXPECT_TRUE(QFileInfo(prepared + "/" + kPrograms[0]).isExecutable());

    Browla_UpdateInstall();
    EXPECT_EQ(callback.waitFor("exit").detail, "1|0") << "the install asks for the exit with a restart";
    EXPECT_EQ(installedVersion(), "1.0.0") << "nothing changes while the program runs";

    // Called by hand because the test process goes on. It comes back after the script's report,
    // and the script writes started.txt before reporting, so the checks below need no waiting.
    browla::UpdateInstaller::finish(); // what the end of the process does
    EXPECT_EQ(installedVersion(), "1.1.0");
    EXPECT_TRUE(preparedFolders().isEmpty()) << "the old folder goes once the new version has started";
    EXPECT_TRUE(QFileInfo(appFolder + "/" + kPrograms[0]).isExecutable());
    std::vector<std::string> expected = ownArguments();
    // The variable is not set on a normal start, so the script's last line ends after the colon.
    expected.push_back("rolled back: ");
    EXPECT_EQ(lines(readAll(out)), expected) << "started with the arguments of this process";
    Browla_UpdateRelease();
}

// Nothing is installed from a package that is not signed with the shipped key or does not hold a whole
// application folder of the offered version; the installed folder stays as it was and the reason is given.
TEST_F(BrowlaUpdater, RefusedPackagesInstallNothing)
{
    UpdateSigningKey otherKey;
    std::vector<ZipEntry> withoutMain = folderEntries("1.1.0");
    // The first entry is kPrograms[0], the main program.
    withoutMain.erase(withoutMain.begin());
    // The extra entries join a folder that is otherwise complete, so they alone can be the reason
    // for the refusal.
    auto withExtra = [this](std::vector<ZipEntry> extra) {
        std::vector<ZipEntry> entries = folderEntries("1.1.0");
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    // Apart from its named defect each package is good. The link Contents/out with target ../../x
    // starts in Contents, climbs past the application folder and ends beside it. The link
    // Contents/up with target MacOS/../.. is refused although, by names alone, it ends at the
    // folder's own top: going up after going down is enough. In "through a link" the link itself
    // is allowed, and the entry written through it is not.
    const struct
    {
        const char* name;
        std::vector<ZipEntry> entries;
        bool otherSigner;
        bool keyShipped;
        const char* reason;
    } cases[] = {
        { "wrong signature", folderEntries("1.1.0"), true, true, "signature does not match" },
        { "no shipped key", folderEntries("1.1.0"), false, false, "no update public key configured" },
        { "dot-dot name", withExtra({ { "Contents/../../x", "x" } }), false, true, "outside the folder" },
        { "absolute name", withExtra({ { "/tmp/lumo-update-x", "x" } }), false, true, "outside the folder" },
        { "link out", withExtra({ { "Contents/out", "../../x", S_IFLNK | 0777 } }), false, true, "leads out" },
        { "absolute link", withExtra({ { "Contents/etc", "/etc", S_IFLNK | 0777 } }), false, true, "leads out" },
        { "climb after descent", withExtra({ { "Contents/up", "MacOS/../..", S_IFLNK | 0777 } }), false, true,
            "leads out" },
        { "through a link",
            withExtra({ { "Contents/l", "MacOS", S_IFLNK | 0777 }, { "Contents/l/x", "x", S_IFREG | 0644 } }), false,
            true, "through a link" },
        { "other version", folderEntries("1.0.5"), false, true, "names version \"1.0.5\", not 1.1.0" },
        { "program missing", withoutMain, false, true, "lacks the program" },
    };
    for (const auto& c : cases) {
        // Written in each round, so the key is back after the round that leaves it out.
        writeConfig(server.baseUrl(), c.keyShipped);
        const std::string package = packageOf(c.entries);
        const std::string digest = sha256Hex(package);
        // The manifest is put together here because serveSigned signs with the fixture's own key.
        serveManifest(manifestJson("1.1.0", "promot", "/update/package", static_cast<long long>(package.size()), digest,
            "新版本", (c.otherSigner ? otherKey : key).sign("1.1.0", digest)));
        servePackage(package);
        Browla_UpdateCheckNewVersion(false);
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.1.0|新版本|promot") << c.name;
        Browla_UpdateDownloadStart();
        const std::string result = callback.waitFor("result").detail;
        // rfind with position 0 looks at the start only, so this reads as "begins with FAILED|".
        EXPECT_EQ(result.rfind("FAILED|", 0), 0u) << c.name << ": " << result;
        EXPECT_NE(result.find(c.reason), std::string::npos) << c.name << ": " << result;
        Browla_UpdateInstall();
        EXPECT_EQ(callback.waitFor("error").detail, "no checked package to install") << c.name;
        EXPECT_TRUE(preparedFolders().isEmpty()) << c.name;
        EXPECT_EQ(installedVersion(), "1.0.0") << c.name;
        // The version alone would not show a program that was overwritten, so its text is compared
        // too.
        EXPECT_EQ(readAll(appFolder + "/" + kPrograms[0]), "#!/bin/sh\n") << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/x")) << c.name;
        EXPECT_FALSE(QFileInfo::exists("/tmp/lumo-update-x")) << c.name;
    }
    // With nothing scheduled this must leave the folder alone.
    browla::UpdateInstaller::finish();
    EXPECT_EQ(installedVersion(), "1.0.0") << "nothing was scheduled";
}

// A folder the system installed (another owner) is never touched: nothing is downloaded into it.
TEST_F(BrowlaUpdater, SystemInstalledFolderIsNeverTouched)
{
    // Giving a folder to another owner needs root, so without it the test stops here. Just the
    // folder itself changes hands, not its contents.
    ASSERT_EQ(::chown(QFile::encodeName(appFolder).constData(), 65534, 65534), 0);
    serveSigned("1.1.0", packageOf(folderEntries("1.1.0")));
    Browla_UpdateCheckNewVersion(false);
    ASSERT_EQ(callback.waitFor("newVersion").detail, "1.1.0|新版本|promot") << "the offer still comes";
    EXPECT_FALSE(Browla_UpdateCanInstall());
    Browla_UpdateDownloadStart();
    const std::string result = callback.waitFor("result").detail;
    EXPECT_NE(result.find("FAILED|the application folder"), std::string::npos) << result;
    EXPECT_NE(result.find("installed by the system"), std::string::npos) << result;
    EXPECT_TRUE(preparedFolders().isEmpty());
    // The manifest request is expected in this list; the refusal has to come before the package is
    // fetched.
    for (const LocalServer::Request& r : server.requests())
        EXPECT_NE(r.path, "/update/package") << "nothing is downloaded";
    EXPECT_EQ(installedVersion(), "1.0.0");
    ::chown(QFile::encodeName(appFolder).constData(), ::geteuid(), ::getegid());
}

// A new version that does not report its start (it ends, or hangs past the time-out) is swapped back; the old
// version starts again and knows which version failed, and its updater does not offer that one again.
TEST_F(BrowlaUpdater, NewVersionThatDoesNotStartIsPutBack)
{
    const QString out = home.path() + "/restarted.txt";
    env.set("LUMO_TEST_OUT", out.toStdString());
    // Keeps the "hangs" round short: its program would sleep for 30 seconds.
    env.set("LUMO_UPDATE_START_TIMEOUT_MS", "500");
    // The installed program is the one started again after the swap back, so it has to write its
    // arguments. It sends no report.
    writeFile(appFolder + "/" + kPrograms[0], mainProgramScript(false), 0755);
    const QByteArray oldProgram = readAll(appFolder + "/" + kPrograms[0]);
    const struct
    {
        const char* name;
        std::string newProgram;
    } cases[] = {
        { "ends", "#!/bin/sh\nexit 3\n" },
        { "hangs", "#!/bin/sh\nexec sleep 30\n" },
    };
    for (const auto& c : cases) {
        // A file from the round before would end the wait below too early.
        QFile::remove(out);
        serveSigned("1.1.0", packageOf(folderEntries("1.1.0", c.newProgram)));
        Browla_UpdateCheckNewVersion(false);
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.1.0|新版本|promot") << c.name;
        Browla_UpdateDownloadStart();
        ASSERT_EQ(callback.waitFor("result").detail, "SUCCESS|") << c.name;
        Browla_UpdateInstall();
        ASSERT_EQ(callback.waitFor("exit").detail, "1|0") << c.name;
        browla::UpdateInstaller::finish();
        EXPECT_EQ(installedVersion(), "1.0.0") << c.name;
        EXPECT_EQ(readAll(appFolder + "/" + kPrograms[0]), oldProgram) << c.name;
        EXPECT_TRUE(preparedFolders().isEmpty()) << c.name;
        // finish() does not wait for the old program it starts again, so the file is polled for.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(out); }, 5000)) << c.name;
        std::vector<std::string> expected = ownArguments();
        expected.push_back("rolled back: 1.1.0");
        EXPECT_EQ(lines(readAll(out)), expected) << c.name << ": the old version starts again";
    }

    // This process now plays the restarted old version: takeStartedChannel() picks up the failed
    // version from the variable. The manifest for 1.1.0 is still being served, and the check
    // answers with an error instead of an offer.
    ScopedEnv restarted;
    restarted.set("LUMO_UPDATE_ROLLED_BACK", "1.1.0");
    browla::UpdateInstaller::takeStartedChannel();
    Browla_UpdateCheckNewVersion(false);
    EXPECT_EQ(callback.waitFor("error").detail, "the update to 1.1.0 did not start and was put back");
    restarted.unset("LUMO_UPDATE_ROLLED_BACK");
    // Restoring the variable is not enough, since its value was already taken; this second call
    // takes the unset state, so later tests are offered 1.1.0 again.
    browla::UpdateInstaller::takeStartedChannel();
}

// A program that ends without running the install (an X error handler ends it through _exit) still gets its
// update: the watcher child forked at the install runs it once the program is gone.
TEST_F(BrowlaUpdater, ProgramEndingThroughExitLeavesTheInstallToItsWatcher)
{
    const QString out = home.path() + "/started.txt";
    env.set("LUMO_TEST_OUT", out.toStdString());
    const std::string archive = (home.path() + "/package.zip").toStdString();
    {
        // The inner scope closes the file, so its bytes are on disk before prepare() opens it.
        const std::string bytes = packageOf(folderEntries("1.1.0", mainProgramScript(true)));
        QFile f(QString::fromStdString(archive));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string prepared, error;
    ASSERT_TRUE(browla::UpdateInstaller::prepare(archive, appFolder.toStdString(), "1.1.0", prepared, error)) << error;
    // The child plays the program. It leaves through _exit, which runs no destructors or exit
    // handlers, so finish() is not called and the fixture's home folder is not torn down from the
    // child.
    const pid_t program = ::fork();
    if (program == 0) {
        browla::UpdateInstaller::schedule(prepared, appFolder.toStdString(), "1.1.0", true);
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    ::waitpid(program, nullptr, 0);
    // The watcher is not a child of this process and cannot be waited for with waitpid, so its
    // work is seen through the files it causes.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(out); }, 10000)) << "the new version was started";
    // The old folder goes only after the new program's report, which comes later than the file,
    // hence a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return preparedFolders().isEmpty(); }, 5000)) << "the old folder goes";
    EXPECT_EQ(installedVersion(), "1.1.0");
    std::vector<std::string> expected = ownArguments();
    expected.push_back("rolled back: ");
    EXPECT_EQ(lines(readAll(out)), expected);
}

// What killed runs leave beside the application folder goes at the next start; what a live process holds stays.
TEST_F(BrowlaUpdater, TheNextStartSweepsUpdateFoldersOfKilledRunsOnly)
{
    const std::string app = appFolder.toStdString();
    const std::string archive = (home.path() + "/package.zip").toStdString();
    {
        // exec keeps the process number, so the one written to the file is also that of the
        // sleeping program, which the last line of the test kills. The script never reports its
        // start.
        const std::string bytes
            = packageOf(folderEntries("1.1.0", "#!/bin/sh\necho $$ > \"$LUMO_TEST_OUT\"\nexec sleep 30\n"));
        QFile f(QString::fromStdString(archive));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    const QString out = home.path() + "/new-program.pid";
    env.set("LUMO_TEST_OUT", out.toStdString());
    // With a watcher the install would be carried on after the kill, and nothing would be left to
    // sweep.
    env.set("LUMO_UPDATE_WATCHER", "0");
    // Long enough for the second run to be still waiting for the report when it is killed.
    env.set("LUMO_UPDATE_START_TIMEOUT_MS", "30000");
    // Returns the child's process number in the parent; the child never returns. Without swap it
    // kills itself after the unpack. With swap it stays in finish(), as no report comes, until the
    // parent kills it.
    auto killedRun = [&](bool swap) {
        const pid_t run = ::fork();
        if (run == 0) {
            std::string prepared, error;
            if (browla::UpdateInstaller::prepare(archive, app, "1.1.0", prepared, error) && swap) {
                // A forced update: swapped in, the new program started; this old one is killed while it waits.
                browla::UpdateInstaller::schedule(prepared, app, "1.1.0", true);
                browla::UpdateInstaller::finish();
            }
            ::kill(::getpid(), SIGKILL); // as when the unpack was cut short
        }
        return run;
    };
    // Killed in the unpack's place.
    pid_t run = killedRun(false);
    ASSERT_GT(run, 0);
    ::waitpid(run, nullptr, 0);
    ASSERT_EQ(preparedFolders().size(), 1);
    // Killed after the swap, the new program running.
    run = killedRun(true);
    // A failed fork gives -1, and kill() with -1 would signal each process this one may reach, so
    // the check has to be fatal.
    ASSERT_GT(run, 0);
    // The newline shows that the process number is written in full, and the version shows that the
    // swap is done.
    ASSERT_TRUE(waitUntil([&] { return installedVersion() == "1.1.0" && readAll(out).endsWith('\n'); }, 10000));
    ::kill(run, SIGKILL);
    ::waitpid(run, nullptr, 0);
    // One folder from each killed run.
    ASSERT_EQ(preparedFolders().size(), 2);
    // Held by this live process, and a link under the same name: both stay.
    std::string held, error;
    ASSERT_TRUE(browla::UpdateInstaller::prepare(archive, app, "1.1.0", held, error)) << error;
    const QString outside = home.path() + "/outside";
    writeFile(outside + "/file", "the user's", 0644);
    const QString link = home.path() + "/apps/.LumoVenxo.app.update-link";
    // The link matches the name pattern of the update folders; a sweep that followed it would
    // delete the file outside.
    ASSERT_TRUE(QFile::link(outside, link));

    browla::UpdateInstaller::reportStarted(); // the next start
    const QStringList left = preparedFolders();
    // Four entries before the call: the two of the killed runs go, the held folder and the link
    // stay.
    EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains(QFileInfo(QString::fromStdString(held)).fileName()));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(outside + "/file"), "the user's");
    // The swap of the killed run is kept: the new version stays installed although the old process
    // never received a report.
    EXPECT_EQ(installedVersion(), "1.1.0");
    EXPECT_TRUE(QFileInfo(appFolder).isDir());
    macos::removeItem(held);
    ::kill(static_cast<pid_t>(readAll(out).trimmed().toLongLong()), SIGKILL); // the new program
}
