/*
 * Switches one set of labels and an exit button between waiting, entry failure and lost link.
 * Failure and link notice share the tip label and the button, so m_failed gives the failure
 * precedence.
 */
#include "FrameEnteringNARoom.h"

#include "ClassSignalLink.h"
#include "ClassroomUiResources.h"
#include "ResourceNames.h"
#include "Ui_FrameEnteringNARoom.h"

#include <QMovie>

FrameEnteringNARoom::FrameEnteringNARoom(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui_FrameEnteringNARoom)
{
    ClassroomUiResources::init();
    ui->setupUi(this);
    m_movie = new QMovie(QString::fromLatin1(ResourceNames::WaitingAnimation), QByteArray(), this);
    // The animation is scaled to the label's minimum size, which is known before any layout has
    // run.
    m_movie->setScaledSize(ui->loadingGif->minimumSize());
    ui->loadingGif->setMovie(m_movie);
    m_movie->start();
    connect(ui->btnExitRoom, &QPushButton::clicked, this, &FrameEnteringNARoom::signal_exitNARoom);
    // Code 0 puts the frame into the waiting state, with the button and both texts hidden.
    enterNARoomFailed(0, QString());
}

FrameEnteringNARoom::~FrameEnteringNARoom()
{
    delete ui;
}

void FrameEnteringNARoom::enterNARoomFailed(int errCode, QString)
{
    const bool failed = errCode != 0;
    m_failed = failed;
    ui->btnExitRoom->setVisible(failed);
    ui->lblFailedTip->setText(failed ? QStringLiteral("哎呀......进教室失败, 点击") : QString());
    ui->lblErrorCode->setText(failed ? QStringLiteral("错误码: %1").arg(errCode) : QString());
    ui->lblFailedTip->setVisible(failed);
    ui->lblErrorCode->setVisible(failed);
}

void FrameEnteringNARoom::showLinkNotice(bool shown)
{
    // Without this, the end of a link loss would hide the failure text and the exit button.
    if (m_failed)
        return;
    ui->btnExitRoom->setVisible(shown);
    ui->lblFailedTip->setText(shown ? ClassSignalLink::noticeText() : QString());
    ui->lblFailedTip->setVisible(shown);
}
