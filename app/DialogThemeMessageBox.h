#pragma once
#include "CDialogBase.h"

class QLabel;
class QTimer;
class Ui_DialogThemeMessageBox;
class WindowHandler;

// A notice with one button whose caption counts down from 5 seconds, from construction on.
class DialogThemeMessageBox : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogThemeMessageBox(QWidget* parent = nullptr);
    ~DialogThemeMessageBox() override;

    void setText(QString text);

    // Length of one countdown step for dialogs constructed afterwards (1000 ms unless set).
    static void setTickIntervalMs(int ms);
    static int tickIntervalMs();

    static constexpr int CountdownSeconds = 5;

signals:
    void signal_clickedBtn();
    void signal_countdownFinish();

public slots:
    void onTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    Ui_DialogThemeMessageBox* ui;
    WindowHandler* m_handler;
    QLabel* m_lblOk;
    QLabel* m_lblOpen;
    QLabel* m_lblCount;
    QLabel* m_lblClose;
    QTimer* m_timer;
    int m_remaining = CountdownSeconds;
};
