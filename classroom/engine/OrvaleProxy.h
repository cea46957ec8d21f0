#pragma once
#include "OrvaleFrameRecord.h"
#include "SubProcessFraming.h"
#include "orvale/OrvaleApi.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class ISharedMemory;
class QLocalServer;
class QLocalSocket;
class QProcess;

typedef void (*OrvaleCrashCallBack)();

// Stands in for the classroom SDK in the main program: every SDK call becomes a framed command to the child
// program brenzosdk, and the child's messages come back as calls of the registered callbacks, on the GUI
// thread. Video frames arrive through three shared-memory segments. Lives on the GUI thread until the end.
class OrvaleProxy : public QObject
{
    Q_OBJECT
public:
    static OrvaleProxy* getInstance();
    static bool hasInstance();

    void initCore(int coreId, int type, const char* opt);
    void setCloudConfig(const char* key, const char* value);
    void setFaceConfig(const char* opt);
    void destroyCore(int coreId);
    void startRoom(int coreId, const char* opt);
    void stopRoom(int coreId);
    void setLogLevel(int coreId, int level);
    void setCameraCtrl(int coreId, const char* opt);
    void setMicphoneCtrl(int coreId, const char* opt);
    void setSpeakerCtrl(int coreId, const char* opt);
    void sendSignalMessage(int coreId, const char* data);
    void destroyAll();
    void sendAudioData(int coreId, char* data, unsigned size, int flag) { }
    void sendVideoData(int coreId, char* data, unsigned size, unsigned width, unsigned height) { }
    const char* getVersion() const { return ""; }
    bool isSupportFaceDetect() const { return true; }

    void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb) { m_signalCb = cb; }
    void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb) { m_networkCb = cb; }
    void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb) { m_logCb = cb; }
    void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb) { m_coreCb = cb; }
    void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb) { m_deviceCb = cb; }
    void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb) { m_audioCb = cb; }
    // The picture handed to it lies in the shared segment, held for the call: it is valid only until it returns.
    void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb) { m_videoCb = cb; }
    void registerCrashCallback(OrvaleCrashCallBack cb) { m_crashCb = cb; }

    void createSdkProcess();
    void destroySdkProcess();

    // Settings for tests and tools: the child program (default: next to the application, in its bundle) and
    // the limit of each wait for the child (30000 ms).
    void setProgramPath(const QString& path) { m_programPath = path; }
    void setWaitTimeout(int ms) { m_waitMs = ms; }
    // Observations for tests.
    QString serverName() const;
    qint64 childProcessId() const;
    QStringList segmentKeys() const { return m_segmentKeys; }
    bool isConnected() const { return m_localSocket != nullptr; }
    int bufferedCommands() const { return static_cast<int>(m_commands.size()); }

public slots:
    void newConnection();
    void serverReadyRead();

private:
    OrvaleProxy();
    ~OrvaleProxy() override;

    void send(const QByteArray& json);
    void sendOrBufferCmd(std::function<void()> command);
    void parseMsg(const QByteArray& text);
    void onVideoNotification(int coreId, QLatin1String type);
    void onChildFinished(int exitCode);
    bool isOwnChild(QLocalSocket* socket) const;
    void dropConnection();

    QProcess* m_process = nullptr;
    OrvaleVideoDataCallBack m_videoCb = nullptr;
    OrvaleAudioDataCallBack m_audioCb = nullptr;
    OrvaleCommonCallBack m_signalCb = nullptr;
    OrvaleCommonCallBack m_deviceCb = nullptr;
    OrvaleCommonCallBack m_networkCb = nullptr;
    OrvaleCommonCallBack m_logCb = nullptr;
    OrvaleCommonCallBack m_coreCb = nullptr;
    OrvaleCrashCallBack m_crashCb = nullptr;
    QLocalSocket* m_localSocket = nullptr;
    QLocalServer* m_server = nullptr;
    SubProcessFraming m_reader;
    ISharedMemory* m_localVideoMemory = nullptr;
    ISharedMemory* m_settingVideoMemory = nullptr;
    ISharedMemory* m_remoteVideoMemory = nullptr;
    bool m_coreInitialised = false;
    bool m_stopRoomWritten = false;
    std::vector<std::function<void()>> m_commands;
    QStringList m_segmentKeys;
    bool m_segmentsFailed = false; // a segment could not be made: no child, the core fails
    QString m_programPath;
    int m_waitMs = 30000;
};
