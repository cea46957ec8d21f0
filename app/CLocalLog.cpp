#include "CLocalLog.h"

#include "FileManager.h"
#include "LocalTimeStamp.h"
#include "QSimpleEvent.h"
#include "SpecialFolders.h"
#include "SystemLog.h"
#include "WakeTimer.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBatchLines = 10;
constexpr int kDefaultFlushMs = 30000;
constexpr int kMaxAgeDays = 7;
constexpr qint64 kDefaultMaxFileBytes = 64LL * 1024 * 1024;

// The size a log file may reach before it is rotated; LUMO_LOG_MAX_BYTES (> 0) replaces it, read at each batch.
qint64 maxFileBytes()
{
    const qint64 bytes = qEnvironmentVariableIntValue("LUMO_LOG_MAX_BYTES");
    return bytes > 0 ? bytes : kDefaultMaxFileBytes;
}

// Where a full log file goes: its name with ".1" before ".txt" (one earlier part is kept, it replaces the last).
QString rotatedPath(const QString& path)
{
    QString rotated = path;
    return rotated.endsWith(QLatin1String(".txt")) ? rotated.insert(rotated.size() - 4, QLatin1String(".1"))
                                                   : rotated + QLatin1String(".1");
}

QString logFolder()
{
    return QString("%1/Logs/%2").arg(QString::fromStdString(macos::libraryPath()), QStringLiteral("BRENZO"));
}

} // namespace

CLocalLog* CLocalLog::s_instance = nullptr;

CLocalLog* CLocalLog::ShareInstance()
{
    if (!s_instance) {
        auto* log = new CLocalLog();
        log->m_thread = new QThread();
        log->m_event = new QSimpleEvent(log);
        log->moveToThread(log->m_thread);
        connect(log->m_thread, &QThread::started, log, &CLocalLog::onThreadWrite);
        s_instance = log;
        log->m_thread->start(QThread::InheritPriority);
    }
    return s_instance;
}

void CLocalLog::PureInstance()
{
    CLocalLog* log = s_instance;
    if (!log)
        return;
    // The writer is never terminated: a thread killed while holding the lock would hang the flush below.
    log->m_stop = true;
    log->m_event->active();
    log->m_thread->quit();
    log->m_thread->wait();
    delete log->m_thread;
    log->m_thread = nullptr;
    delete log;
    s_instance = nullptr;
}

bool CLocalLog::echoWanted()
{
    const QByteArray echo = qgetenv("LUMO_LOG_ECHO");
    if (!echo.isEmpty())
        return echo == "1";
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

// The flush interval is 30 s; LUMO_LOG_FLUSH_MS (milliseconds, > 0) replaces it, read when the log is created.
CLocalLog::CLocalLog()
    : m_echo(echoWanted())
{
    const QString folder = logFolder();
    if (CreateMutilDirImpl(folder)) {
        m_filePath = QString("%1%2log_%3.txt")
                         .arg(folder, QString(QDir::separator()),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
        sweepOldFiles(folder);
    } else {
        // The log's own folder is a link (or cannot be made): nothing is written or swept through it this run.
        const std::string line = "log: refusing the log folder " + folder.toStdString() + " (a link or no folder)";
        std::fprintf(stderr, "%s\n", line.c_str());
        macos::systemLog(line);
    }

    m_timer = std::make_unique<WakeTimer>("LUMO_LOG_FLUSH_MS", kDefaultFlushMs, [this] { onTimerTick(); });
}

CLocalLog::~CLocalLog()
{
    m_timer.reset();
    flush();
}

void CLocalLog::onTimerTick()
{
    m_timerFlag = true;
    m_event->active();
}

void CLocalLog::log(const QString& text)
{
    char stamp[LocalTimeStamp::kLength];
    LocalTimeStamp::instance().format(stamp);
    QString line;
    line.reserve(LocalTimeStamp::kLength + text.size());
    line.append(QLatin1String(stamp, LocalTimeStamp::kLength));
    line.append(text);
    if (m_echo)
        qDebug().noquote() << line;
    {
        QMutexLocker locker(&m_lock);
        m_queue.enqueue(line);
    }
    m_event->active();
}

void CLocalLog::log(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        buffer[0] = '\0';
    log(QString::fromUtf8(buffer));
}

void CLocalLog::onThreadWrite()
{
    while (!m_stop) {
        int queued = 0;
        {
            QMutexLocker locker(&m_lock);
            queued = m_queue.size();
        }
        if (queued >= kBatchLines || (queued > 0 && m_timerFlag)) {
            m_timerFlag = false;
            flush();
        } else {
            m_event->WaitForActive(ULONG_MAX);
        }
    }
}

void CLocalLog::flush()
{
    // The file lock keeps batches whole and in the order they left the queue.
    QMutexLocker fileLocker(&m_fileLock);
    QQueue<QString> lines;
    {
        QMutexLocker locker(&m_lock);
        lines.swap(m_queue);
    }
    if (!lines.isEmpty())
        writeLogToFile(lines, m_filePath);
}

QString CLocalLog::logPathFileName()
{
    flush();
    return m_filePath;
}

bool CLocalLog::CreateMutilDirImpl(const QString& path)
{
    QString p = path;
    p.replace('\\', '/');
    macos::makeFolder(QFile::encodeName(p).toStdString());
    // The folder holds page addresses and student ids: the user's own, never a link to somewhere else.
    const QByteArray native = QFile::encodeName(p);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & 07777) != 0700)
        ::chmod(native.constData(), 0700);
    return true;
}

bool CLocalLog::writeLogToFile(const QQueue<QString>& lines, const QString& path)
{
    if (path.isEmpty())
        return false;
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QByteArray data;
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // A full file moves aside and the batch starts a new one, so the log never takes more than twice the cap.
    if (file.size() > 0 && file.size() + data.size() > maxFileBytes()) {
        file.close();
        const QByteArray native = QFile::encodeName(path);
        if (::rename(native.constData(), QFile::encodeName(rotatedPath(path)).constData()) != 0)
            return false;
        const int fresh = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fresh < 0 || !file.open(fresh, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
            if (fresh >= 0)
                ::close(fresh);
            return false;
        }
    }
    file.write(data);
    file.flush();
    file.close();
    return true;
}

void CLocalLog::sweepOldFiles(const QString& folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries
        = QDir(folder).entryInfoList({ QStringLiteral("*.txt") }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : entries) {
        const QDateTime born = info.birthTime();
        if (born.isValid() && born.daysTo(now) > kMaxAgeDays)
            QFile::remove(info.absoluteFilePath());
        else if (info.lastModified().daysTo(now) > kMaxAgeDays)
            QFile::remove(info.absoluteFilePath());
    }
}
