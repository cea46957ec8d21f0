#pragma once
#include "SubProcessFraming.h"
#include "gadrix/IDeviceManager.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QLocalSocket;

// The device-check role of brenzosdk: opens the device manager, connects back to the main program and, on
// "startDeviceCheck", checks the first microphone, the first camera and the first usable speaker. The socket,
// the timers and the commands belong to the main thread; the manager's callbacks only hand work to it.
class CDeviceManagerClient : public QObject, public brenzo::IDeviceManagerCallback
{
    Q_OBJECT
public:
    static CDeviceManagerClient* shareInstance();
    static void pureInstance();

    CDeviceManagerClient();
    ~CDeviceManagerClient() override;

    // The role's whole life. Returns only when the device manager cannot be used; otherwise the process
    // ends inside. handle is the parent's process id: the server must belong to it.
    void run(int argc, char** argv, unsigned long handle, QString serverName, int timeoutMs);

    void onReceivedAudioRecordData(const unsigned char* data, unsigned int size, unsigned int samples,
        unsigned int channels, unsigned int rate) override;
    void onReceivedVideoCaptureData(const char* camera, const unsigned char* y, const unsigned char* u,
        const unsigned char* v, unsigned int strideY, unsigned int strideU, unsigned int strideV, unsigned int width,
        unsigned int height, brenzo::VideoRotation rotation) override;
    void onError() override;
    void onLogInfo(const char* text) override;

signals:
    void signal_quit();

public slots:
    void slot_fromProxyReadyRead();
    void slot_disConnected();
    void slot_sendToProxyProcess(QString data);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void _parseReceiveMsg(const QByteArray& text);
    void _checkMicPhone();
    void _checkCamera();
    void _checkSpeaker();
    void _notifyCheckResult(int type, QString name, int code, QString message, qint64 duration);
    [[noreturn]] void _exitRun();
    void _sendToPorxyProcess(const QString& data);
    void __startMicDataTimeOutTimer(bool start);
    void __startCamDataTimeOutTimer(bool start);
    void _onFirstAudioData();
    void _onFirstVideoData();
    void _watch();

    SubProcessFraming m_reader;
    QString m_micName;
    QString m_cameraName;
    QString m_speakerName;
    int m_micDataTimerId = 0;
    int m_camDataTimerId = 0;
    int m_dataTimeout = 0;
    QLocalSocket* m_clientSocket = nullptr;
    qint64 m_micStartTime = 0;
    qint64 m_camStartTime = 0;
    qint64 m_speakerStartTime = 0;
    std::atomic<bool> m_connected { false };
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
};
