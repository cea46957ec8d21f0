#pragma once
#include "CDialogBase.h"

class Ui_DialogRemoteCheckSpeaker;
class WindowHandler;

// The teacher asks whether the student hears the test sound: the sound plays as soon as the event loop turns;
// "是" and "否" each emit their signal and close, the caption's close button closes without either.
class DialogRemoteCheckSpeaker : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogRemoteCheckSpeaker(QWidget* parent = nullptr);
    ~DialogRemoteCheckSpeaker() override;

    Ui_DialogRemoteCheckSpeaker* form() const { return ui; }
    WindowHandler* windowHandler() const { return m_handler; }

signals:
    void signal_clickedBtnOk();
    void signal_clickedBtnCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    Ui_DialogRemoteCheckSpeaker* ui;
    WindowHandler* m_handler;
};
