#pragma once
#include <QDialog>
#include <QString>

class QTimer;

// A small note that closes itself after five ticks (1000 ms each unless set otherwise); closing it early stops
// the countdown without a signal. Subclasses name the close signal and the picture.
class EyeProtectionTip : public QDialog
{
    Q_OBJECT
public:
    EyeProtectionTip(
        const QStringList& lines, const QSize& size, const QMargins& margins, const QString& picture, QWidget* parent);
    ~EyeProtectionTip() override;

    // Starts (or restarts) the countdown at five ticks; the caller shows the tip.
    void setTimer();
    void setTickInterval(int ms) { mTickMs = ms; }
    QTimer* countdownTimer() const { return mTimer; }
    int remainingTicks() const { return mTicks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    virtual void emitClosed() = 0;

private:
    void tick();

    QString mPicture;
    QTimer* mTimer = nullptr;
    int mTicks = 0;
    int mTickMs = 1000;
};
