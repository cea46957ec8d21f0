#pragma once
#include "CDialogBase.h"

class Ui_DialogRoomUserKickOff;
class WindowHandler;

// The same account entered the room elsewhere: leave or try again. Each button emits its signal and closes;
// a close without a button emits nothing.
class DialogRoomUserKickOff : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogRoomUserKickOff(QWidget* parent = nullptr);
    ~DialogRoomUserKickOff() override;

    Ui_DialogRoomUserKickOff* form() const { return ui; }
    WindowHandler* windowHandler() const { return m_handler; }

signals:
    void signal_clickedBtnQuit();
    void signal_clickedBtnRetry();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    Ui_DialogRoomUserKickOff* ui;
    WindowHandler* m_handler;
};
