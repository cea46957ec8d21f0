#pragma once
#include <QObject>
#include <QQueue>
#include <QString>

#include <QMutex>
#include <atomic>
#include <memory>

class QThread;
class QSimpleEvent;
class WakeTimer;

// The main program's log file: callers on any thread only queue a line; a writer thread writes batches.
class CLocalLog : public QObject
{
    Q_OBJECT
public:
    static CLocalLog* ShareInstance();
    static void PureInstance();
    // Whether lines go to standard error too: LUMO_LOG_ECHO=1 (0: never); unset, only in debug builds.
    static bool echoWanted();

    void log(const QString& text);
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    QString logPathFileName();
    bool isLogToFile() const { return true; }

public slots:
    void onThreadWrite();

private:
    CLocalLog();
    ~CLocalLog() override;

    void onTimerTick();
    void writeBatch();
    static bool CreateMutilDirImpl(const QString& path);
    static bool writeLogToFile(const QQueue<QString>& lines, const QString& path);
    static void sweepOldFiles(const QString& folder);

    static CLocalLog* s_instance;

    const bool m_echo; // each line also to the debug output
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_timerFlag { false };
    QMutex m_lock; // guards m_queue
    QQueue<QString> m_queue;
    QString m_filePath;
    QMutex m_fileLock; // one batch at a time in the file, in queue order
    QThread* m_thread = nullptr;
    QSimpleEvent* m_event = nullptr;
    std::unique_ptr<WakeTimer> m_timer;
};
