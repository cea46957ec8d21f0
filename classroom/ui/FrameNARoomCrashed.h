#pragma once
#include <QFrame>
#include <QString>

class Ui_FrameNARoomCrashed;

// Shown when the classroom SDK's sub-process died: its button enters the stored class again, its link leaves
// the class.
class FrameNARoomCrashed : public QFrame
{
    Q_OBJECT
public:
    explicit FrameNARoomCrashed(QWidget* parent = nullptr);
    ~FrameNARoomCrashed() override;

    void setClassRoomInfo(
        const QString& type, const QString& userId, const QString& classid, const QString& authorization);

signals:
    void signal_reEnterNAClassRoom(QString type, QString userId, QString classid, QString authorization);
    void signal_exitNARoom();

private:
    Ui_FrameNARoomCrashed* ui;
    QString m_type;
    QString m_userId;
    QString m_classId;
    QString m_authorization;
};
