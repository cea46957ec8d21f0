#pragma once
#include "CDialogBase.h"

class QLabel;
class QVBoxLayout;
class QPushButton;
class WindowHandler;

// The notice that the microphone, the camera or both could not be opened, with a button to the device settings.
// The owner sets the properties "cam_error" and "mic_error" (bool) before showing it.
class CameraOpenError : public CDialogBase
{
    Q_OBJECT
public:
    explicit CameraOpenError(QWidget* parent = nullptr);

    void setMicText();
    void setCameraText();
    void setMicAndCameraText();

    QLabel* firstLine() const { return m_first; }
    QLabel* secondLine() const { return m_second; }
    QPushButton* settingButton() const { return m_button; }
    WindowHandler* windowHandler() const { return m_handler; }

public slots:
    void on_btn_set_clicked();

signals:
    void signal_setting(bool isCamError, bool isMicError);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void setTexts(const QString& first, const QString& second, const QString& event);

    QVBoxLayout* buildForm();

    QLabel* m_first = nullptr;
    QLabel* m_second = nullptr;
    QPushButton* m_button = nullptr;
    WindowHandler* m_handler = nullptr;
};
