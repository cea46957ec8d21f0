#include "UpdateInstaller.h"

#include "SpecialFolders.h"
#include "UpdatePackage.h"
#include "browla/BrowlaApi.h"

#include <FileManager.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace browla {

namespace {

constexpr const char* kStartedFd = "LUMO_UPDATE_STARTED_FD";
constexpr const char* kRolledBack = "LUMO_UPDATE_ROLLED_BACK";
constexpr int kDefaultStartTimeoutMs = 60000;

struct Scheduled
{
    int watcher = -1; // write end of the pipe to the watcher child
    int claim = -1; // the hold on the prepared folder
    bool due = false;
    bool restart = false;
    std::string prepared, appFolder, version, program;
    std::vector<std::string> arguments;
};

std::mutex g_lock;
Scheduled g_scheduled;
std::map<std::string, int> g_claims; // prepared folders this process holds, by path
int g_startedFd = -1;
std::string g_rolledBack;

bool g_inWatcher = false; // this process is the watcher child (after fork: system calls only, no Qt)

void report(const char* event, const std::string& message)
{
    const std::string line = std::string("browla: ") + event + " " + message + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    if (!g_inWatcher)
        Browla_SC(event, message.c_str());
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string previousMarker()
{
    return macos::applicationSupportPath() + "/LumoUpdater/previous.json";
}

// This process's arguments as the system started it (argv[1..]).
std::vector<std::string> ownArguments()
{
    std::vector<std::string> args;
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return args;
    const QList<QByteArray> parts = f.readAll().split('\0');
    for (int i = 1; i + 1 < parts.size(); ++i) // the text ends with a NUL: the last part is empty
        args.push_back(parts.at(i).toStdString());
    return args;
}

// Holds a folder for this process (an flock on it, gone with the process): a sweep leaves it alone. -1 when the
// folder is a link, no folder, or held by another process.
int holdFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void release(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// With g_lock held: the hold prepare() took on path, now the caller's.
int takeClaimLocked(const std::string& path)
{
    const auto it = g_claims.find(path);
    if (it == g_claims.end())
        return -1;
    const int fd = it->second;
    g_claims.erase(it);
    return fd;
}

bool swapFolders(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Starts program with the arguments and extra environment entries; answers its process id or -1. keepFd stays
// open in the child.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& extraEnv, int keepFd)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced |= std::strncmp(*e, extra.c_str(), extra.find('=') + 1) == 0;
        if (!replaced && std::strncmp(*e, kStartedFd, std::strlen(kStartedFd)) != 0)
            envp.push_back(*e);
    }
    for (const std::string& extra : extraEnv)
        envp.push_back(const_cast<char*>(extra.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

int startTimeoutMs()
{
    const char* v = std::getenv("LUMO_UPDATE_START_TIMEOUT_MS");
    const int ms = v ? std::atoi(v) : 0;
    return ms > 0 ? ms : kDefaultStartTimeoutMs;
}

long long nowMs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Waits for the started program's report; answers the reported line ("started <version>") or empty.
std::string waitForReport(int fd, int timeoutMs)
{
    std::string line;
    const long long end = nowMs() + timeoutMs;
    while (line.find('\n') == std::string::npos) {
        const long long left = end - nowMs();
        struct pollfd p
        {
            fd, POLLIN, 0
        };
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return std::string();
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::string();
        line.append(buffer, static_cast<size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void runScheduled(const Scheduled& s);

void finishAtExit()
{
    UpdateInstaller::finish();
}

// The programs are still there as files (the folder was checked in full before it was scheduled).
bool programsPresent(const std::string& folder)
{
    for (const char* program : UpdatePackage::kPrograms) {
        struct stat st
        {
        };
        if (::lstat((folder + "/" + program).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

bool writeText(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// A child that stands by while the program runs: when the program ends without running the install itself (it
// was killed or ended through _exit, as an X error handler does), the child runs it once the program is gone.
// It holds no descriptor of the program but the pipe, so the program's windows and sockets go with it.
int startWatcher(const Scheduled& s)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(fds[0]);
        if (pid < 0) {
            ::close(fds[1]);
            return -1;
        }
        return fds[1];
    }
    g_inWatcher = true;
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD })
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd)
        if (fd != fds[0] && fd != s.claim)
            ::close(fd);
    char byte = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &byte, 1)) < 0 && errno == EINTR) { }
    if (n != 0)
        ::_exit(0); // the program runs the install itself, or scheduled another
    while (::getppid() == parent)
        ::usleep(20000);
    runScheduled(s); // g_lock may have been held at the fork: it is not taken here
    ::_exit(0);
}

void releaseWatcher(int& fd)
{
    if (fd < 0)
        return;
    (void)!::write(fd, "x", 1);
    ::close(fd);
    fd = -1;
}

} // namespace

std::string UpdateInstaller::applicationFolder()
{
    if (const char* folder = std::getenv("LUMO_APP_FOLDER"); folder && *folder)
        return folder;
    // Contents/MacOS/<program>, or four levels deeper for the helper and SDK programs.
    const std::string exe = macos::executablePath();
    const bool nested = exe.find("Helper") != std::string::npos || exe.find("brenzosdk") != std::string::npos;
    std::string folder = macos::executableDir();
    for (int i = 0; i < (nested ? 5 : 2); ++i)
        folder = parentOf(folder);
    return folder;
}

bool UpdateInstaller::folderWritable(const std::string& appFolder, std::string& reason)
{
    // A folder of another owner is the system's (a package manager installed it), even when we could write it.
    struct stat st
    {
    };
    if (::stat(appFolder.c_str(), &st) != 0 || st.st_uid != ::geteuid() || ::access(appFolder.c_str(), W_OK) != 0
        || ::access(parentOf(appFolder).c_str(), W_OK) != 0) {
        reason = "the application folder " + appFolder + " is not the user's to replace (installed by the system)";
        return false;
    }
    return true;
}

bool UpdateInstaller::prepare(const std::string& archive, const std::string& appFolder, const std::string& version,
    std::string& prepared, std::string& error)
{
    if (!folderWritable(appFolder, error))
        return false;
    std::string pattern = parentOf(appFolder) + "/." + baseOf(appFolder) + ".update-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a folder beside " + appFolder;
        return false;
    }
    int claim = holdFolder(pattern); // a start that sweeps meanwhile leaves it; a kill while unpacking does not
    if (!UpdatePackage::unpack(archive, pattern, error) || !UpdatePackage::verifyFolder(pattern, version, error)) {
        macos::removeItem(pattern);
        release(claim);
        return false;
    }
    if (claim >= 0) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_claims[pattern] = claim;
    }
    struct stat st
    {
    };
    ::chmod(pattern.c_str(), ::stat(appFolder.c_str(), &st) == 0 ? (st.st_mode & 0755) : 0755);
    prepared = pattern;
    return true;
}

void UpdateInstaller::schedule(
    const std::string& prepared, const std::string& appFolder, const std::string& version, bool restart)
{
    static const bool registered = std::atexit(finishAtExit) == 0;
    (void)registered;
    std::lock_guard<std::mutex> lock(g_lock);
    releaseWatcher(g_scheduled.watcher);
    if (g_scheduled.due && g_scheduled.prepared != prepared) {
        macos::removeItem(g_scheduled.prepared);
        release(g_scheduled.claim);
    }
    if (g_scheduled.prepared != prepared || g_scheduled.claim < 0)
        g_scheduled.claim = takeClaimLocked(prepared);
    const std::string exe = macos::executablePath();
    g_scheduled.due = true;
    g_scheduled.restart = restart;
    g_scheduled.prepared = prepared;
    g_scheduled.appFolder = appFolder;
    g_scheduled.version = version;
    g_scheduled.program = exe.rfind(appFolder + "/", 0) == 0 ? exe : appFolder + "/" + UpdatePackage::kPrograms[0];
    g_scheduled.arguments = ownArguments();
    const char* watch = std::getenv("LUMO_UPDATE_WATCHER");
    if (!watch || std::strcmp(watch, "0") != 0)
        g_scheduled.watcher = startWatcher(g_scheduled);
}

void UpdateInstaller::finish()
{
    Scheduled s;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        s = g_scheduled;
        g_scheduled = Scheduled();
    }
    releaseWatcher(s.watcher); // this process runs it
    runScheduled(s);
    release(s.claim);
}

namespace {

void runScheduled(const Scheduled& s)
{
    if (!s.due)
        return;
    std::string reason;
    if (!programsPresent(s.prepared))
        reason = "the prepared folder " + s.prepared + " lost a program";
    if (!reason.empty() || !swapFolders(s.prepared, s.appFolder)) {
        if (reason.empty())
            reason = std::string("cannot exchange the folders: ") + std::strerror(errno);
        macos::removeItem(s.prepared);
        report("browla_update_failed", s.version + ": " + reason);
        return;
    }
    // s.prepared now holds the old version, held while this process may still need it.
    int oldHeld = holdFolder(s.prepared);
    if (!s.restart) {
        // Written without Qt: the watcher child runs this too.
        auto quoted = [](const std::string& text) {
            std::string out = "\"";
            for (char c : text) {
                if (c == '"' || c == '\\')
                    out += '\\';
                out += c;
            }
            return out + "\"";
        };
        writeText(previousMarker(), "{\"previous\":" + quoted(s.prepared) + ",\"version\":" + quoted(s.version) + "}");
        release(oldHeld); // the new version's first start removes it
        report("browla_update_installed", s.version + " (starts next time)");
        return;
    }
    int fds[2];
    pid_t child = -1;
    std::string started;
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        child = spawn(s.program, s.arguments, { std::string(kStartedFd) + "=" + std::to_string(fds[1]) }, fds[1]);
        ::close(fds[1]);
        if (child > 0)
            started = waitForReport(fds[0], startTimeoutMs());
        ::close(fds[0]);
    }
    if (started == "started " + s.version) {
        macos::removeItem(s.prepared);
        release(oldHeld);
        report("browla_update_installed", s.version);
        return;
    }
    stop(child);
    const bool back = swapFolders(s.prepared, s.appFolder);
    if (back)
        macos::removeItem(s.prepared);
    release(oldHeld);
    report("browla_update_rolled_back",
        s.version + (back ? " did not start; the old version is back" : " did not start; cannot put the old back"));
    spawn(s.program, s.arguments, { std::string(kRolledBack) + "=" + s.version }, -1);
}

} // namespace

void UpdateInstaller::takeStartedChannel()
{
    std::lock_guard<std::mutex> lock(g_lock);
    const char* rolledBack = std::getenv(kRolledBack);
    g_rolledBack = rolledBack ? rolledBack : "";
    ::unsetenv(kRolledBack);
    const char* v = std::getenv(kStartedFd);
    if (!v)
        return;
    char* end = nullptr;
    const long fd = std::strtol(v, &end, 10);
    ::unsetenv(kStartedFd);
    if (end && *end == '\0' && fd > 2 && fd < 65536 && ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0)
        g_startedFd = static_cast<int>(fd);
}

void UpdateInstaller::reportStarted()
{
    char version[256] = {};
    Browla_GetAppVersion(version, sizeof version);
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        std::swap(fd, g_startedFd);
    }
    if (fd >= 0) {
        // An installer killed meanwhile closed its end: the report is lost, this program goes on.
        struct sigaction ignore
        {
        };
        struct sigaction previous
        {
        };
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        const std::string line = std::string("started ") + version + "\n";
        (void)!::write(fd, line.data(), line.size());
        ::sigaction(SIGPIPE, &previous, nullptr);
        ::close(fd);
    }
    const std::string app = applicationFolder();
    sweepLeftovers(app);
    // An old folder left by a silent install goes once its successor has started.
    QFile f(QString::fromStdString(previousMarker()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject marker = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    const std::string previous = marker.value(QLatin1String("previous")).toString().toStdString();
    if (marker.value(QLatin1String("version")).toString().toStdString() == version
        && previous.rfind(parentOf(app) + "/." + baseOf(app) + ".update-", 0) == 0) {
        macos::removeItem(previous);
        f.remove();
    }
}

int UpdateInstaller::sweepLeftovers(const std::string& appFolder)
{
    const std::string parent = parentOf(appFolder);
    const std::string prefix = "." + baseOf(appFolder) + ".update-";
    const std::string exe = macos::executablePath();
    DIR* dir = ::opendir(parent.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            found.push_back(parent + "/" + entry->d_name);
    }
    ::closedir(dir);
    int swept = 0;
    for (const std::string& path : found) {
        if (path == appFolder || exe.rfind(path + "/", 0) == 0)
            continue; // the running folder
        int held = holdFolder(path); // refuses links and files, and folders another process holds
        if (held < 0)
            continue;
        swept += macos::removeItem(path) ? 1 : 0;
        release(held);
    }
    if (swept > 0) {
        const std::string line
            = "browla: swept " + std::to_string(swept) + " update folders beside " + appFolder + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    }
    return swept;
}

std::string UpdateInstaller::rolledBackVersion()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_rolledBack;
}

} // namespace browla
