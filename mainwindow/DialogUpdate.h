#pragma once
#include <CDialogBase.h>

class Ui_DialogUpdate;
class WindowHandler;

// The update prompt: accepted by the update button, rejected by the later button, the close button or Escape.
class DialogUpdate : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogUpdate(QWidget* parent = nullptr);
    ~DialogUpdate() override;

    void setUpdateMessage(QString version, QString msg);
    void setForceUpdateMessage(QString version, QString msg);
    // The client was installed by the system and cannot update itself: the prompt names the new version and
    // the system's package manager, with one button that closes it (rejects).
    void setSystemPackageMessage(QString version);

    WindowHandler* handler() const { return windowHandler; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    Ui_DialogUpdate* ui;
    WindowHandler* windowHandler;
};
