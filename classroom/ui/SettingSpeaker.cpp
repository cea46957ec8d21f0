/*
 * Plays and stops a test sound through the label_speaker view, which alone holds the playing
 * state. The button's text and icon are derived from that state by playstatusChanged(), so it has
 * to run after each start or stop.
 */
#include "SettingSpeaker.h"

#include "CLocalLog.h"
#include "ResourceNames.h"
#include "Ui_SettingSpeaker.h"

namespace {

QString iconStyle(const char* image)
{
    return QStringLiteral("border-image: url(%1)").arg(QLatin1String(image));
}

} // namespace

SettingSpeaker::SettingSpeaker(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_SettingSpeaker)
{
    ui->setupUi(this);
    m_icon = new QLabel(ui->pushButton_playMP3);
    m_text = new QLabel(ui->pushButton_playMP3);
    // Needs both labels to exist already, since it styles them and puts them in the button's
    // layout.
    initPlayBtnUI();
    // A sheet without a selector also applies to the button's child labels, which is how the text
    // turns white.
    ui->pushButton_playMP3->setStyleSheet(
        QStringLiteral("background-color:rgba(255, 194, 7, 1);border-radius:15px;color: white"));
}

SettingSpeaker::~SettingSpeaker()
{
    delete ui;
}

ViewInSettingSpeaker* SettingSpeaker::levelView() const
{
    return ui->label_speaker;
}

void SettingSpeaker::initPlayBtnUI()
{
    auto* layout = new QHBoxLayout(ui->pushButton_playMP3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // This stretch and the one at the end share the spare width, keeping icon and text together in
    // the middle.
    layout->addStretch();
    m_icon->setFixedSize(8, 8);
    m_icon->setStyleSheet(iconStyle(ResourceNames::SpeakerTriangle));
    layout->addWidget(m_icon);
    m_text->setText(QStringLiteral("开始试听"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setFixedHeight(18);
    layout->addWidget(m_text);
    layout->addStretch();
    layout->setAlignment(Qt::AlignCenter);
}

void SettingSpeaker::on_pushButton_playMP3_clicked()
{
    ViewInSettingSpeaker* view = ui->label_speaker;
    CLocalLog::ShareInstance()->log("on_pushButton_playMP3_clicked: isPlaying = %d", view->isPlaying() ? 1 : 0);
    if (view->isPlaying())
        view->stop();
    else
        view->start();
    // The view is asked again after the call: if start() did not lead to playing, the button keeps
    // its start text and triangle.
    playstatusChanged();
}

void SettingSpeaker::playstatusChanged()
{
    const bool playing = ui->label_speaker->isPlaying();
    m_text->setText(playing ? QStringLiteral("停止") : QStringLiteral("开始试听"));
    m_icon->setStyleSheet(iconStyle(playing ? ResourceNames::SpeakerRectangle : ResourceNames::SpeakerTriangle));
}

void SettingSpeaker::stopPlaySound()
{
    if (!ui->label_speaker->isPlaying())
        return;
    ui->label_speaker->stop();
    playstatusChanged();
}
