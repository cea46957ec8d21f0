#pragma once
#include "OrvaleFrameRecord.h"
#include "SubProcessFraming.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

class ISharedMemory;
class QLocalSocket;
class QSocketNotifier;

// The classroom-SDK side of brenzosdk: connects to the parent's local server, carries out its commands on the
// SDK through OrvaleLoader and sends every SDK callback back as a message; video frames go through the three
// shared-memory segments. The socket belongs to the main thread, which reads it. Messages leave from the thread
// that has them, never waiting: each is written straight into the connection under one lock, in order; what a full
// connection does not take waits in an outbox that the main thread empties when the connection takes bytes again,
// and while it waits, a newer frame of a type whose notification is still in the outbox sends no second one.
class OrvaleClient : public QObject
{
    Q_OBJECT
public:
    OrvaleClient();
    ~OrvaleClient() override;

    // The whole life of the child side; returns when it is over. handle is the parent's process id: the
    // server must belong to it.
    void run(int argc, char** argv, unsigned long handle, QString serverName, QString localKey, QString settingKey,
        QString remoteKey);

    void send(const QByteArray& message);
    // The notification of a new frame of that type.
    void sendVideoNotification(int coreId, const char* type);
    void setVideoData(
        const char* type, const char* second, const char* data, unsigned size, int width, int height, int last);
    void parseJson(const QByteArray& text);

    static OrvaleClient* instance();
    // Limit of the connect wait and of the watch's sleep, in ms (30000; LUMO_SDKPROC_WAIT_MS overrides it).
    static int waitTimeout();

signals:
    void signal_quit();

public slots:
    void ReadyRead();
    void onDisconnected();
    void slot_socketSendData(QString data);

private:
    void watch();
    // Ends the child at once, as the parent asked; the log is written out first.
    [[noreturn]] void endNow();
    bool serverIsParent(unsigned long handle) const;
    // With m_outLock held: writes a framed message, or keeps it in the outbox; video is the frame type's index
    // for a notification.
    void postLocked(const QByteArray& framed, int video = -1);
    // Main thread: writes what the outbox holds while the connection takes it.
    void writeOutbox();
    void armOutbox();
    void closeOutput();

    QLocalSocket* m_socket = nullptr;
    SubProcessFraming m_reader;
    ISharedMemory* m_localVideoMemory = nullptr;
    ISharedMemory* m_settingVideoMemory = nullptr;
    ISharedMemory* m_remoteVideoMemory = nullptr;
    std::mutex m_segmentsLock;
    std::atomic<bool> m_connected { false };
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;

    std::mutex m_outLock; // guards the members up to the notifier
    int m_outFd = -1; // a duplicate of the socket's descriptor, written by every thread under the lock
    QByteArray m_outbox; // framed bytes the connection has not taken yet
    int m_videoQueued[3] = { 0, 0, 0 }; // per frame type, the end of its notification in the outbox (0: none)
    QByteArray m_videoText[3]; // per frame type, its framed notification for m_videoCore[type]
    int m_videoCore[3] = { 0, 0, 0 };
    QSocketNotifier* m_outNotifier = nullptr; // main thread: enabled while the outbox holds bytes
};

extern "C" {
void child_appSignalCommonCB(int coreId, int error, const char* json);
void child_appNetworkCommonCB(int coreId, int error, const char* json);
void child_appLogCommonCB(int coreId, int error, const char* json);
void child_appCoreCommonCB(int coreId, int error, const char* json);
void child_deviceCommonCB(int coreId, int error, const char* json);
void child_audioDataCB(int coreId, const char* type, const char* handle, char* data, unsigned size, unsigned volume);
void child_videoDataCB(
    int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last);
}
