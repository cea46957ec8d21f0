#pragma once
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QSimpleEvent;
class WakeTimer;

// Reads the settings file into map. An empty path, a missing file or a link in its place (never followed) answers
// false and leaves map alone; otherwise map is emptied first and filled from the file's top-level object (a
// top-level array counts as an empty object). A file that cannot be read, is empty, malformed or larger than
// 4 MiB answers false and is moved aside as "config.json.corrupt-<time>", with one log line. The remembered
// sign-ins are completed from the keychain; secretsInFile (when given) tells whether the file still carried any of
// their secrets.
bool readConfigFromFile(QMap<QString, QVariant>& map, const QString& path, bool* secretsInFile = nullptr);

// Replaces the settings file (or a link in its place) by the compact JSON of map, atomically, readable by the user
// only; the secrets of the remembered sign-ins go to the keychain instead. Answers false for an empty path or a file
// that could not be written; error (when given) then says why.
bool writeConfigToFile(const QMap<QString, QVariant>& map, const QString& path, QString* error = nullptr);

// The user settings: a map of keys to values kept in "config.json" in the browser cache folder. Reads and writes
// touch only the map; a writer thread of its own rewrites the file when the map has changed, woken every 30 s
// (LUMO_SETTINGS_FLUSH_MS, milliseconds, replaces the interval when read at creation).
class CLocalConfig : public QObject
{
    Q_OBJECT
public:
    static CLocalConfig* ShareInstance();
    static void PureInstance();

    void flush();
    QString configPathFileName();

    QString loadKeyValue(QString key);
    void saveKeyValue(QString key, QString value);
    QVariant loadKeyQVariant(QString key);
    void saveKeyQVariant(QString key, QVariant value);

    QString loadCurCameraName();
    QString loadCurMicName();
    void saveCurCameraName(QString name);
    void saveCurMicName(QString name);

    bool enableAR();
    bool enableGPU();
    void saveARValue(bool enable);
    void saveGPUValue(bool enable);

    void saveLastStartTimeForCrashCheck();
    void clearLastStartTimeForCrashCheck();
    QString loadLastStartTimeForCrashCheck();

    static bool jsonSubData_Get(QMap<QString, QVariant>& map, const QString& key, QVariant& out);
    static bool jsonSubData_Set(QMap<QString, QVariant>& map, const QString& key, const QVariant& value);

    // True while the map holds changes the file does not have yet.
    bool hasPendingChanges();

public slots:
    void onThreadWrite();

private:
    CLocalConfig();
    ~CLocalConfig() override;
    CLocalConfig(const CLocalConfig&) = delete;
    CLocalConfig& operator=(const CLocalConfig&) = delete;

    // Writes the file from a snapshot of the map when the map has changed; the change stays pending when the write
    // fails. Takes the locks itself.
    void writeIfChanged();
    QString loadSectionText(const QString& section, const QString& key);
    void saveSectionText(const QString& section, const QString& key, const QString& value);
    bool loadSwitch(const QString& key);

    static CLocalConfig* s_instance;

    std::atomic<bool> m_stop { false };
    std::mutex m_writeMutex; // one file write at a time; taken before m_mutex, never while holding it
    std::mutex m_mutex; // guards the map and the flags below
    QMap<QString, QVariant> m_map;
    bool m_changed = false;
    bool m_writing = false; // a snapshot is being written
    bool m_writeFailing = false;
    QString m_filePath;
    std::thread m_thread; // the writer, joined before the object goes
    QSimpleEvent* m_event = nullptr;
    std::unique_ptr<WakeTimer> m_timer;
};
