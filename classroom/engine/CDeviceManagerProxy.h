#pragma once
#include "SubProcessFraming.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QProcess;
class QTimer;

// The main program's end of the device-check child (brenzosdk --type=dm): starts it, serves it one local
// connection, sends "startDeviceCheck" / "stopDeviceCheck" and turns its results into signal_checkResult.
// A process-wide singleton on the GUI thread.
class CDeviceManagerProxy : public QObject
{
    Q_OBJECT
public:
    static const char* const kBegin; // "--gadrix_begin--"
    static const char* const kEnd; // "--gadrix_end--"

    static CDeviceManagerProxy* shareInstance();
    static void pureInstance();

    explicit CDeviceManagerProxy(QObject* parent = nullptr);
    ~CDeviceManagerProxy() override;

    void startDeviceCheck(int timeoutMs);
    void stopDeviceCheck(bool force);
    bool isDeviceManagerProcessRunning() const { return m_localSocket != nullptr; }

    // Settings for tests and tools: the child program (default: brenzosdk in the application's bundle), the
    // limit of each wait for the child (30000 ms) and the wait for a killed child's end (5000 ms).
    void setProgramPath(const QString& path) { m_programPath = path; }
    void setWaitTimeout(int ms) { m_waitMs = ms; }
    void setExitWaitTimeout(int ms) { m_exitWaitMs = ms; }
    // Observations for tests.
    QString serverName() const;
    qint64 childProcessId() const;
    int bufferedCommands() const { return static_cast<int>(m_cmdBuffer.size()); }

signals:
    void signal_subProcessCrashed();
    void signal_subProcessFinished();
    void signal_subProcessBeKilled();
    void signal_checkResult(int type, QString name, int errCode, QString errMsg, qlonglong durtion);

public slots:
    void slot_newConnection();
    void slot_fromClientReadyRead();
    void slot_timerWaitSubProcessExit();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void _sendOrBufferCmd(std::function<void()> cmd);
    void _sendToSubProcess(const QString& text);
    void _createDeviceManagerProcess();
    void _destroyDeviceManagerProcess();
    void _parseReceiveMsg(const QByteArray& text);
    void _onProcessFinished(int exitCode, int exitStatus);

    bool m_isProcessExpected = false;
    QProcess* m_process = nullptr;
    SubProcessFraming m_reader;
    QLocalSocket* m_localSocket = nullptr;
    QLocalServer* m_localServer = nullptr;
    std::vector<std::function<void()>> m_cmdBuffer;
    int m_checkTimeout = 10000;
    QTimer* m_exitWaitTimer = nullptr;
    QString m_programPath;
    int m_waitMs = 30000;
    int m_exitWaitMs = 5000;
};
