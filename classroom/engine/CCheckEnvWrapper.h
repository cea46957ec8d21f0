#pragma once
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>

class QNetworkReply;

// The silent device check before a web class: asks the silent-detection service whether this student needs
// it, runs the device check in the child program when so, reports every result as analytics and tells the
// caller by signal_slinceCheckEnvResult (once per check) that the class may open.
class CCheckEnvWrapper : public QObject
{
    Q_OBJECT
public:
    explicit CCheckEnvWrapper(QObject* parent = nullptr);
    ~CCheckEnvWrapper() override;

    // False: open the class at once. True: the service was asked and its reply handled; wait for the signal.
    bool slinceCheckEnv(QString studentId, QString classId, QString authorization);

    void reportResultToSCImpl(QString classId, int type, QString sender, int status, QString message, qint64 duration);
    bool isAllCheckFinished(bool& allPassed);
    void startTimeOutTimer(bool start);

    // Observations for tests.
    int checkState() const { return m_checkState; }
    bool isChecking() const { return m_isChecking; }

signals:
    void signal_slinceCheckEnvResult();

public slots:
    void slot_askNeedSlinceCheckResult(QNetworkReply* reply);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void startDeviceCheck(const QString& classId);
    void onCheckResult(
        const QString& classId, int type, const QString& name, int errCode, const QString& errMsg, qlonglong durtion);
    void onChildEnd(const QString& classId, const char* text, int status, const char* message, bool emitResult);
    void emitResultOnce();
    qint64 elapsed() const;

    int m_checkState = 0;
    int m_timerId = 0;
    QMap<int, int> m_deviceStates;
    bool m_isTimeout = false;
    bool m_isFinished = false;
    qint64 m_startTime = 0;
    bool m_isChecking = false;
    bool m_resultEmitted = false; // the current check has told the caller
    quint64 m_checkSerial = 0; // tells a reply of an earlier check from the current one
    QMetaObject::Connection m_connections[4];
};
