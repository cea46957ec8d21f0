/*
 * Keeps the user settings in memory and carries them to a JSON file in the background. The
 * constructor fills the map from the file; the load and save methods then work on the map under
 * m_mutex, and a save merely marks it as changed. The writer thread, woken by the timer or its own
 * wait, takes a snapshot and writes it, and flush does the same on the caller's thread.
 * PureInstance stops the writer before the destructor makes the last write.
 */
#include "CLocalConfig.h"

#include "CLocalLog.h"
#include "CLoginSecrets.h"
#include "QSimpleEvent.h"
#include "WakeTimer.h"

#include <FileManager.h>
#include <browla/BrowlaApi.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kDefaultWriteMs = 30000;

const QString kDevice = QStringLiteral("device");
const QString kGeneral = QStringLiteral("General");
const QString kStartTime = QStringLiteral("starttime");

// The buffer starts zeroed, so it reads as an empty string if the call writes nothing into it.
QString cacheFolder()
{
    char buffer[1024] = {};
    Browla_GetCachePath(buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace

namespace {

constexpr qint64 kMaxSettingsBytes = 4 * 1024 * 1024;

void logLine(const QString& text)
{
    CLocalLog::ShareInstance()->log(text);
}

// Moves an unusable settings file aside as "config.json.corrupt-<time>", so that nothing it held is lost to the
// next write; one line says so.
void keepCorrupt(const QString& path, const QString& reason)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
    QString kept = QStringLiteral("%1.corrupt-%2").arg(path, stamp);
    // rename would silently replace an existing file, so a taken name gets "-2", then "-3" and so
    // on. The link test is needed because exists() follows links and answers false for a dangling
    // one.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = QStringLiteral("%1.corrupt-%2-%3").arg(path, stamp).arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        logLine(QStringLiteral("config: the settings file is unusable (%1), kept as %2").arg(reason, kept));
    else
        logLine(QStringLiteral("config: the settings file is unusable (%1) and could not be kept: %2")
                    .arg(reason, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

bool readConfigFromFile(QMap<QString, QVariant>& map, const QString& path, bool* secretsInFile)
{
    if (secretsInFile)
        *secretsInFile = false;
    if (path.isEmpty())
        return false;
    // Our own folder: a link planted as the file is never followed (the next write replaces the link itself).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW reports a link as ELOOP. ENOENT is the ordinary first start and stays silent;
    // other errors, such as missing read permission, move the file aside.
    if (fd < 0) {
        if (errno == ELOOP)
            logLine(QStringLiteral("config: refusing the link at %1").arg(path));
        else if (errno != ENOENT)
            keepCorrupt(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QFile file;
    // QFile owns the descriptor only once this open succeeds; until then it has to be closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // From here on a failure leaves map empty instead of untouched.
    map.clear();
    QString unusable;
    QByteArray text;
    if (file.size() > kMaxSettingsBytes) {
        unusable = QStringLiteral("%1 bytes, more than %2").arg(file.size()).arg(kMaxSettingsBytes);
    } else {
        // The file may grow after the size check. Asking for one byte more than the cap reveals
        // that without reading the rest.
        text = file.read(kMaxSettingsBytes + 1);
        if (text.size() > kMaxSettingsBytes)
            unusable = QStringLiteral("more than %1 bytes").arg(kMaxSettingsBytes);
    }
    file.close();
    QJsonDocument doc;
    if (unusable.isEmpty()) {
        QJsonParseError error {};
        doc = QJsonDocument::fromJson(text, &error);
        // Tested before the parse error, since empty text fails to parse as well and "empty" is
        // the clearer reason for the log.
        if (text.isEmpty())
            unusable = QStringLiteral("empty");
        else if (error.error != QJsonParseError::NoError)
            unusable = error.errorString();
    }
    if (!unusable.isEmpty()) {
        keepCorrupt(path, unusable);
        return false;
    }
    if (doc.isObject())
        map = doc.object().toVariantMap();
    const bool inFile = CLoginSecrets::complete(map);
    if (secretsInFile)
        *secretsInFile = inFile;
    return true;
}

bool writeConfigToFile(const QMap<QString, QVariant>& map, const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no settings path");
        return false;
    }
    QJsonObject root = QJsonObject::fromVariantMap(map);
    // Works on root, a separate copy, so the caller's map keeps its secrets. It has to come before
    // toJson, or they would be written to the file.
    CLoginSecrets::split(root);
    std::string reason;
    if (!macos::replaceFile(QFile::encodeName(path).toStdString(),
            QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString(), reason)) {
        if (error)
            *error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}

CLocalConfig* CLocalConfig::s_instance = nullptr;

// The event must exist before the timer and the thread, since both use it. s_instance has no lock,
// so the first call must not run alongside another call or PureInstance.
CLocalConfig* CLocalConfig::ShareInstance()
{
    if (!s_instance) {
        auto* config = new CLocalConfig();
        config->m_event = new QSimpleEvent(config);
        s_instance = config;
        config->m_timer = std::make_unique<WakeTimer>(
            "LUMO_SETTINGS_FLUSH_MS", kDefaultWriteMs, [config] { config->m_event->active(); });
        config->m_thread = std::thread([config] { config->onThreadWrite(); });
    }
    return s_instance;
}

void CLocalConfig::PureInstance()
{
    CLocalConfig* config = s_instance;
    if (!config)
        return;
    s_instance = nullptr;
    // The writer may hold the lock while it writes: it is woken and joined, never terminated.
    config->m_stop = true;
    // Comes after m_stop is set: a writer woken earlier could still see false and go back to
    // waiting, which would hold up the join.
    config->m_event->active();
    if (config->m_thread.joinable())
        config->m_thread.join();
    delete config;
}

CLocalConfig::CLocalConfig()
    : m_filePath(QStringLiteral("%1%2config.json").arg(cacheFolder(), QString(QDir::separator())))
{
    // The result is ignored: a missing or unusable file just means starting with an empty map.
    bool secretsInFile = false;
    readConfigFromFile(m_map, m_filePath, &secretsInFile);
    // Secrets still in the file move to the keychain with the next write.
    m_changed = secretsInFile;
}

CLocalConfig::~CLocalConfig()
{
    // The timer goes first because its callback uses m_event. The writer has been joined by now,
    // so the write below is the last one.
    m_timer.reset();
    writeIfChanged();
}

// An event and a wait that runs out are treated alike, as writeIfChanged returns at once when
// nothing changed. Saves do not wake the thread, so a burst of them ends up in one write.
void CLocalConfig::onThreadWrite()
{
    while (!m_stop) {
        m_event->WaitForActive(30000);
        writeIfChanged();
    }
}

void CLocalConfig::writeIfChanged()
{
    // Writers take turns, so that a later snapshot never lands before an earlier one. The map's lock is held only
    // to take the snapshot: the keychain the write talks to may be slow, and readers never wait for it.
    std::lock_guard<std::mutex> writeLocker(m_writeMutex);
    QMap<QString, QVariant> snapshot;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (!m_changed)
            return;
        snapshot = m_map;
        // Cleared together with taking the snapshot, not after the write. If A is saved, and B
        // while A is being written, B sets the flag again and the next pass writes both. Clearing
        // it after the write would lose B. Meanwhile m_writing keeps hasPendingChanges true.
        m_changed = false;
        m_writing = true;
    }
    QString error;
    const bool written = writeConfigToFile(snapshot, m_filePath, &error);
    std::lock_guard<std::mutex> locker(m_mutex);
    m_writing = false;
    if (written) {
        m_writeFailing = false;
        return;
    }
    // The change stays pending: the next wake-up, flush or the release tries again. One log line per failing run.
    m_changed = true;
    if (!m_writeFailing)
        CLocalLog::ShareInstance()->log(QStringLiteral("config write failed: %1 (%2)").arg(m_filePath, error));
    m_writeFailing = true;
}

// Waits for a write already in progress, then writes on the calling thread. A failure is not
// returned; hasPendingChanges stays true after it.
void CLocalConfig::flush()
{
    writeIfChanged();
}

QString CLocalConfig::configPathFileName()
{
    // Needs no lock, as the path is set in the constructor and does not change afterwards.
    return m_filePath;
}

bool CLocalConfig::hasPendingChanges()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_changed || m_writing;
}

QString CLocalConfig::loadKeyValue(QString key)
{
    if (key.isEmpty())
        return QString();
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_map.value(key).toString();
}

void CLocalConfig::saveKeyValue(QString key, QString value)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // The comparison is made as text, so a missing key equals an empty value and nothing is stored
    // for it. Likewise a stored number 5 stays a number when "5" is saved.
    const QString current = key.isEmpty() ? QString() : m_map.value(key).toString();
    if (current == value)
        return;
    m_changed = true;
    if (!key.isEmpty())
        m_map.insert(key, value);
}

QVariant CLocalConfig::loadKeyQVariant(QString key)
{
    if (key.isEmpty())
        return QVariant();
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_map.value(key);
}

void CLocalConfig::saveKeyQVariant(QString key, QVariant value)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // There is no comparison here, so saving an equal value also causes a rewrite.
    m_changed = true;
    if (!key.isEmpty())
        m_map.insert(key, value);
}

QString CLocalConfig::loadSectionText(const QString& section, const QString& key)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_map.value(section).toMap().value(key).toString();
}

void CLocalConfig::saveSectionText(const QString& section, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // toMap gives a copy, which must be put back below to take effect. The lock covers the whole
    // sequence, so two threads saving different keys of one section do not undo each other.
    QVariantMap values = m_map.value(section).toMap();
    if (values.value(key).toString() == value)
        return;
    values.insert(key, value);
    m_map.insert(section, values);
    m_changed = true;
}

QString CLocalConfig::loadCurCameraName()
{
    return loadSectionText(kDevice, QStringLiteral("camera"));
}

QString CLocalConfig::loadCurMicName()
{
    // The key is spelled this way in existing settings files; loading and saving must keep using
    // the same spelling.
    return loadSectionText(kDevice, QStringLiteral("micphone"));
}

void CLocalConfig::saveCurCameraName(QString name)
{
    saveSectionText(kDevice, QStringLiteral("camera"), name);
}

void CLocalConfig::saveCurMicName(QString name)
{
    saveSectionText(kDevice, QStringLiteral("micphone"), name);
}

bool CLocalConfig::loadSwitch(const QString& key)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    const auto it = m_map.constFind(key);
    // A switch that was never saved counts as on, which a plain value().toBool() would report as
    // off.
    return it == m_map.constEnd() ? true : it->toBool();
}

bool CLocalConfig::enableAR()
{
    return loadSwitch(QStringLiteral("enableAR"));
}

bool CLocalConfig::enableGPU()
{
    return loadSwitch(QStringLiteral("enableGPU"));
}

void CLocalConfig::saveARValue(bool enable)
{
    saveKeyQVariant(QStringLiteral("enableAR"), enable);
}

void CLocalConfig::saveGPUValue(bool enable)
{
    saveKeyQVariant(QStringLiteral("enableGPU"), enable);
}

// Flushed at once, so that the mark is on disk even if the process dies soon after. The inner
// block releases m_mutex first: writeIfChanged locks it again, and std::mutex is not recursive.
void CLocalConfig::saveLastStartTimeForCrashCheck()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        QVariantMap general = m_map.value(kGeneral).toMap();
        general.insert(kStartTime, QDateTime::currentMSecsSinceEpoch());
        m_map.insert(kGeneral, general);
        m_changed = true;
    }
    flush();
}

// Afterwards loadLastStartTimeForCrashCheck answers an empty string, until a start time is saved
// again.
void CLocalConfig::clearLastStartTimeForCrashCheck()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        QVariantMap general = m_map.value(kGeneral).toMap();
        general.remove(kStartTime);
        m_map.insert(kGeneral, general);
        m_changed = true;
    }
    flush();
}

// Answers whatever mark the map holds, so an earlier run's time must be read before this run saves
// its own. A missing or non-numeric mark gives an empty string; otherwise the result is local time
// in the pattern CLocalLog uses for its file names.
QString CLocalConfig::loadLastStartTimeForCrashCheck()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    const QVariantMap general = m_map.value(kGeneral).toMap();
    const auto it = general.constFind(kStartTime);
    if (it == general.constEnd())
        return QString();
    bool ok = false;
    const qulonglong ms = it->toULongLong(&ok);
    if (!ok)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
}

// On false, out keeps its earlier value. A key that is present with a null value still answers
// true.
bool CLocalConfig::jsonSubData_Get(QMap<QString, QVariant>& map, const QString& key, QVariant& out)
{
    if (key.isEmpty())
        return false;
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return false;
    out = *it;
    return true;
}

// Replaces the value of an existing key. It works on the caller's map without taking a lock, so
// guarding a shared map is up to the caller.
bool CLocalConfig::jsonSubData_Set(QMap<QString, QVariant>& map, const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return false;
    map.insert(key, value);
    return true;
}
