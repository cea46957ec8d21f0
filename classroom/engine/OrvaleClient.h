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

// The classroom-SDK side of brenzosdk: connects to the parent's local server, carries out its commands on the
// SDK through OrvaleLoader and sends every SDK callback back as a message; video frames go through the three
// shared-memory segments. The socket belongs to the main thread; SDK threads hand their messages to it.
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
    bool serverIsParent(unsigned long handle) const;

    QLocalSocket* m_socket = nullptr;
    SubProcessFraming m_reader;
    ISharedMemory* m_localVideoMemory = nullptr;
    ISharedMemory* m_settingVideoMemory = nullptr;
    ISharedMemory* m_remoteVideoMemory = nullptr;
    std::mutex m_segmentsLock;
    std::atomic<bool> m_connected { false };
    std::atomic<bool> m_running { false };
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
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
