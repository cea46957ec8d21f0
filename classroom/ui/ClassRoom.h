#pragma once
#include <QFrame>
#include <QString>

// The native classroom screen. This is the stand-in until the classroom itself arrives (its enter and leave
// state machine replaces this class): it enters no room and reports every entry as failed with code 102
// (core initialisation failed) on a later pass of the event loop.
class ClassRoom : public QFrame
{
    Q_OBJECT
public:
    explicit ClassRoom(QWidget* parent = nullptr);
    ~ClassRoom() override;

    void BeginEnterClassRoom(QString type, QString userId, QString classId, QString authorization);

    // Observations for tests.
    QString classId() const { return m_classId; }
    int enterCount() const { return m_enterCount; }
    int leaveCount() const { return m_leaveCount; }

public slots:
    void slot_btnLeaveRoom_clicked();
    void slot_todoAfterExitRoomSuccess();

signals:
    void signal_enterClassResult(QString classid, bool bSuccess, int errCode, QString msg);
    void signal_leaveClassResult(bool bSuccess, QString msg);
    void signal_leaveClassResultForSwitchFlash(bool bSuccess, QString classid);
    void signal_leaveClassResultForSwitchLine(QString userId, QString classId, QString Authorization, QString lineCode);
    void signal_leaveClassResultForRefresh(QString userId, QString classid, QString Authorization);
    void signal_leaveClassResultForOrvaleSDKCrash(QString userId, QString classid, QString Authorization);

private:
    QString m_classId;
    int m_enterCount = 0;
    int m_leaveCount = 0;
};
