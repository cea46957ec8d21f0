#pragma once
#include "CDialogBase.h"

class Ui_DialogForceQuitRoom;
class WindowHandler;

// The school ended the class for this student: the service's text over two lines and a close button that
// counts down from 10 seconds once shown; the dialog closes by itself a second after the count reached 0.
class DialogForceQuitRoom : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogForceQuitRoom(QWidget* parent = nullptr);
    ~DialogForceQuitRoom() override;

    // Splits the text over the two lines: at its first carriage return (unless it leads the text), else after
    // 21 characters when it is longer than that. The text is shown as plain text.
    void setText(QString text);
    // Shows the dialog and starts the count-down.
    void show();

    // Length of one count-down step for dialogs shown afterwards (1000 ms unless set).
    static void setTickIntervalMs(int ms);

    static constexpr int CountdownSeconds = 10;
    static constexpr int FirstLineLength = 21;

    Ui_DialogForceQuitRoom* form() const { return ui; }
    WindowHandler* windowHandler() const { return m_handler; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void showCountdown();

    Ui_DialogForceQuitRoom* ui;
    WindowHandler* m_handler;
    int m_countdown = CountdownSeconds;
    int m_timerId = 0;
};
