#include "CLocalConfig.h"

#include "CLocalLog.h"
#include "CLoginSecrets.h"
#include "QSimpleEvent.h"

#include <browla/BrowlaApi.h>

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kDefaultWriteMs = 30000;

const QString kDevice = QStringLiteral("device");
const QString kGeneral = QStringLiteral("General");
const QString kStartTime = QStringLiteral("starttime");

QString cacheFolder()
{
    char buffer[1024] = {};
    Browla_GetCachePath(buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace

bool readConfigFromFile(QMap<QString, QVariant>& map, const QString& path, bool* secretsInFile)
{
    if (secretsInFile)
        *secretsInFile = false;
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    map.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (text.isEmpty())
        return false;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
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
    CLoginSecrets::split(root);
    // Written beside the old file and renamed over it: a crash never leaves a torn file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

CLocalConfig* CLocalConfig::s_instance = nullptr;

CLocalConfig* CLocalConfig::ShareInstance()
{
    if (!s_instance) {
        auto* config = new CLocalConfig();
        config->m_timer = new QTimer();
        connect(
            config->m_timer, &QTimer::timeout, config->m_timer, [config] { config->m_event->active(); },
            Qt::DirectConnection);
        config->m_thread = new QThread();
        config->m_event = new QSimpleEvent(config);
        config->moveToThread(config->m_thread);
        connect(config->m_thread, &QThread::started, config, &CLocalConfig::onThreadWrite);
        s_instance = config;
        // Without an event dispatcher (no Qt application yet) the timer cannot run.
        if (QAbstractEventDispatcher::instance(QThread::currentThread()))
            config->m_timer->start(writeIntervalMs());
        config->m_thread->start(QThread::InheritPriority);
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
    config->m_event->active();
    config->m_thread->quit();
    config->m_thread->wait();
    delete config->m_thread;
    config->m_thread = nullptr;
    delete config;
}

int CLocalConfig::writeIntervalMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariable("LUMO_SETTINGS_FLUSH_MS").toInt(&ok);
    return ok && ms > 0 ? ms : kDefaultWriteMs;
}

CLocalConfig::CLocalConfig()
    : m_filePath(QStringLiteral("%1%2config.json").arg(cacheFolder(), QString(QDir::separator())))
{
    bool secretsInFile = false;
    readConfigFromFile(m_map, m_filePath, &secretsInFile);
    // Secrets still in the file move to the keychain with the next write.
    m_changed = secretsInFile;
}

CLocalConfig::~CLocalConfig()
{
    if (m_timer) {
        m_timer->stop();
        if (m_timer->thread() == QThread::currentThread()) {
            delete m_timer;
        } else {
            m_timer->disconnect();
            m_timer->deleteLater();
        }
        m_timer = nullptr;
    }
    writeIfChanged();
}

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
    QMutexLocker writeLocker(&m_writeMutex);
    QMap<QString, QVariant> snapshot;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_changed)
            return;
        snapshot = m_map;
        m_changed = false;
        m_writing = true;
    }
    QString error;
    const bool written = writeConfigToFile(snapshot, m_filePath, &error);
    QMutexLocker locker(&m_mutex);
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

void CLocalConfig::flush()
{
    writeIfChanged();
}

QString CLocalConfig::configPathFileName()
{
    return m_filePath;
}

bool CLocalConfig::hasPendingChanges()
{
    QMutexLocker locker(&m_mutex);
    return m_changed || m_writing;
}

QString CLocalConfig::loadKeyValue(QString key)
{
    if (key.isEmpty())
        return QString();
    QMutexLocker locker(&m_mutex);
    return m_map.value(key).toString();
}

void CLocalConfig::saveKeyValue(QString key, QString value)
{
    QMutexLocker locker(&m_mutex);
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
    QMutexLocker locker(&m_mutex);
    return m_map.value(key);
}

void CLocalConfig::saveKeyQVariant(QString key, QVariant value)
{
    QMutexLocker locker(&m_mutex);
    m_changed = true;
    if (!key.isEmpty())
        m_map.insert(key, value);
}

QString CLocalConfig::loadSectionText(const QString& section, const QString& key)
{
    QMutexLocker locker(&m_mutex);
    return m_map.value(section).toMap().value(key).toString();
}

void CLocalConfig::saveSectionText(const QString& section, const QString& key, const QString& value)
{
    QMutexLocker locker(&m_mutex);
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
    QMutexLocker locker(&m_mutex);
    const auto it = m_map.constFind(key);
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

void CLocalConfig::saveLastStartTimeForCrashCheck()
{
    {
        QMutexLocker locker(&m_mutex);
        QVariantMap general = m_map.value(kGeneral).toMap();
        general.insert(kStartTime, QDateTime::currentMSecsSinceEpoch());
        m_map.insert(kGeneral, general);
        m_changed = true;
    }
    flush();
}

void CLocalConfig::clearLastStartTimeForCrashCheck()
{
    {
        QMutexLocker locker(&m_mutex);
        QVariantMap general = m_map.value(kGeneral).toMap();
        general.remove(kStartTime);
        m_map.insert(kGeneral, general);
        m_changed = true;
    }
    flush();
}

QString CLocalConfig::loadLastStartTimeForCrashCheck()
{
    QMutexLocker locker(&m_mutex);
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

bool CLocalConfig::jsonSubData_Set(QMap<QString, QVariant>& map, const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return false;
    map.insert(key, value);
    return true;
}
