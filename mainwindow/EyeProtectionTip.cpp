/*
 * Lays out a few lines of text over a picture and counts down to its own closing. setTimer starts
 * the countdown, tick ends it, and closeEvent disposes of the timer on either way out. The
 * subclass signal is sent from tick alone, after the window has closed.
 */
#include "EyeProtectionTip.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

EyeProtectionTip::EyeProtectionTip(
    const QStringList& lines, const QSize& size, const QMargins& margins, const QString& picture, QWidget* parent)
    : QDialog(parent)
    , mPicture(picture)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(margins);
    const QString style
        = QStringLiteral("font-size:16px;\nfont-weight:400;\ncolor:rgba(110,102,128,1);\nline-height:22px;");
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines.at(i), this);
        // The labels are named label, label_2, label_3 and so on.
        label->setObjectName(i == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(i + 1));
        label->setStyleSheet(style);
        layout->addWidget(label, 0, i == 0 ? Qt::Alignment() : Qt::AlignHCenter);
    }
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

EyeProtectionTip::~EyeProtectionTip() = default;

void EyeProtectionTip::setTimer()
{
    mTicks = 5;
    if (!mTimer) {
        mTimer = new QTimer(this);
        connect(mTimer, &QTimer::timeout, this, &EyeProtectionTip::tick);
    }
    // start() also restarts a running timer, and the interval is read here, so setTickInterval
    // takes effect at the next setTimer.
    mTimer->start(mTickMs);
}

void EyeProtectionTip::tick()
{
    // Five ticks take the count through 4, 3, 2 and 1 to 0; the last one goes on to close.
    if (--mTicks > 0)
        return;
    if (mTimer)
        mTimer->stop();
    close();
    emitClosed();
}

void EyeProtectionTip::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(mPicture));
}

void EyeProtectionTip::closeEvent(QCloseEvent* event)
{
    if (mTimer) {
        mTimer->stop();
        // tick may still be running inside this timer's timeout signal, so deletion waits for the
        // event loop. The null pointer makes the next setTimer create a new timer.
        mTimer->deleteLater();
        mTimer = nullptr;
    }
    event->accept();
}
