// The real main program of the build as the new version of an update: the installer (this process) swaps it in,
// starts it with this process's arguments, and it reports its version once its loop runs.
#include "UpdaterTestSupport.h"

#include "UpdateInstaller.h"

#include <QDirIterator>
#include <QProcess>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a missing
// config.json or cmdline shows up as a failed comparison in the test.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries of a folder (files and links, modes kept), config.json with another version.
std::vector<ZipEntry> entriesOf(const QString& folder, const std::string& version)
{
    std::vector<ZipEntry> entries;
    // System also lists links whose target is missing, and Hidden lists dot files. Folders get no
    // entry of their own, so an empty folder is left out of the package.
    QDirIterator it(
        folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string name = QDir(folder).relativeFilePath(path).toStdString();
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        // The mode comes from lstat, which describes the link itself; stat would follow it, and
        // this branch would never be taken.
        if (S_ISLNK(st.st_mode)) {
            // The link's own text (relative), not the path it resolves to.
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            // readlink adds no terminating null, so the text is built from the returned length. A
            // failed call returns -1 and gives an empty target.
            entries.push_back({ name, std::string(target, n > 0 ? static_cast<size_t>(n) : 0), st.st_mode });
        } else if (name == "Contents/Resources/config.json") {
            // Only the version is replaced; the other settings of the built config.json are
            // carried over.
            QJsonObject config = QJsonDocument::fromJson(fileBytes(path)).object();
            config.insert("version", QString::fromStdString(version));
            entries.push_back({ name, QJsonDocument(config).toJson().toStdString(), st.st_mode });
        } else {
            entries.push_back({ name, fileBytes(path).toStdString(), st.st_mode });
        }
    }
    return entries;
}

QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // The kernel's exe link holds the resolved path, so the program must be given in canonical
        // form. A link that cannot be read, such as that of an ended process, does not match.
        if (number && QFile::symLinkTarget("/proc/" + entry + "/exe") == program)
            found << pid;
    }
    return found;
}

} // namespace

TEST(UpdateInstallerProcess, RealMainProgramStartsWithTheArgumentsAndReportsItsVersion)
{
    TempHome home;
    ScopedEnv env;
    for (const char* name : { "LUMO_RESOURCES_DIR", "LUMO_APP_FOLDER", "LUMO_UPDATE_START_TIMEOUT_MS" })
        env.unset(name);
    env.set("QT_QPA_PLATFORM", "offscreen");
    env.set("LUMO_ENABLE_MVP", "0");
    // The installed (old) folder: stand-ins of the three programs, version 1.0.0.
    const QString app = home.path() + "/apps/LumoVenxo.app";
    // The old programs only exit with 9, so a process still running from this folder later must
    // come from the package.
    for (const char* program : UpdaterServerFixture::kPrograms)
        UpdaterServerFixture::writeFile(app + "/" + program, "#!/bin/sh\nexit 9\n", 0755);
    UpdaterServerFixture::writeFile(app + "/Contents/Resources/config.json", R"({"version": "1.0.0"})");

    const std::string archive = (home.path() + "/package.zip").toStdString();
    {
        const std::string bytes = zipBytes(entriesOf(LUMO_BUILD_DIR "/LumoVenxo.app", "1.1.0"), archive + ".tmp", 1);
        QFile f(QString::fromStdString(archive));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string prepared, error;
    ASSERT_TRUE(browla::UpdateInstaller::prepare(archive, app.toStdString(), "1.1.0", prepared, error)) << error;
    browla::UpdateInstaller::schedule(prepared, app.toStdString(), "1.1.0", true);
    // The checks below read the folder and the process list without waiting, so the swap and the
    // start report must be over when this returns.
    browla::UpdateInstaller::finish();

    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prepared))) << "the new version reported its start";
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(app + "/Contents/Resources/config.json"))
                  .object()
                  .value("version")
                  .toString(),
        "1.1.0");
    const QString program = QFileInfo(app + "/Contents/MacOS/LumoVenxo").canonicalFilePath();
    const QList<qint64> running = processesOf(program);
    ASSERT_EQ(running.size(), 1) << "the new main program runs";
    // The arguments in cmdline are each ended by a null byte, so "prog\0-a\0" splits into "prog",
    // "-a" and an empty last part. Both lists have that last part; only the program name in front
    // differs and is removed.
    QList<QByteArray> own = fileBytes("/proc/self/cmdline").split('\0');
    QList<QByteArray> its = fileBytes(QString("/proc/%1/cmdline").arg(running.front())).split('\0');
    own.removeFirst();
    its.removeFirst();
    EXPECT_EQ(its, own) << "started with the installer's arguments";
    ::kill(static_cast<pid_t>(running.front()), SIGTERM);
    // Waits up to 150 times 100 ms, 15 seconds in all, for the program to end after SIGTERM.
    for (int i = 0; i < 150 && !processesOf(program).isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(processesOf(program).isEmpty());
}
