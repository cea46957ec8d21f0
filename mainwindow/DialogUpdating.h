#pragma once
#include <CDialogBase.h>

#include <QDateTime>

#include <functional>

class Ui_DialogUpdating;
class WindowHandler;

// The download progress dialog: bar, sizes, speed and remaining time. Accepted by the update manager when the
// download succeeded; rejected by the cancel or close button, Escape, or the manager.
class DialogUpdating : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogUpdating(QWidget* parent = nullptr);
    ~DialogUpdating() override;

    void setForceUpdate(bool force);
    void ResetUpdateProgress();
    void calculatingUI();
    // Bytes, bytes and bytes per second.
    void UpdateProgress(long long totalSize, long long transSize, long long speed);

    // "1024 KB" up to 1024 kilobytes, above that the whole megabytes plus one ("2 M" for 1025).
    static QString formatTransferSize(long long kb);
    // "mm:ss" up to 5940 seconds, "--:--" above.
    static QString formatRemaining(long long seconds);

    // The clock of the progress texts (the current time when none is set).
    static void setClockForTests(std::function<QDateTime()> clock);

    WindowHandler* handler() const { return windowHandler; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    static QDateTime now();

    Ui_DialogUpdating* ui;
    WindowHandler* windowHandler;
    bool forceUpdate = false;
    QDateTime startTime;
};
