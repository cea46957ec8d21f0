#pragma once
#include <QFrame>

class QMovie;
class Ui_FrameEnteringNARoom;

// The full-size frame shown while a native class is being entered: a waiting animation and, on failure, the
// error code and a link to leave; while the signalling link is lost, the network notice with the link to leave.
class FrameEnteringNARoom : public QFrame
{
    Q_OBJECT
public:
    explicit FrameEnteringNARoom(QWidget* parent = nullptr);
    ~FrameEnteringNARoom() override;

    // A code other than 0 shows the failure line with the code; 0 is the waiting state. msg is not shown.
    void enterNARoomFailed(int errCode, QString msg);
    // The network notice of a signalling link lost during the entry (shown only while the entry has not failed).
    void showLinkNotice(bool shown);

    QMovie* waitingAnimation() const { return m_movie; }

signals:
    void signal_exitNARoom();

private:
    Ui_FrameEnteringNARoom* ui;
    QMovie* m_movie;
    bool m_failed = false;
};
