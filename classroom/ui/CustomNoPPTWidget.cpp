/*
 * Switches between three messages and paints the picture behind them. The three setters go through
 * showOnly(), and setErrorText() also brings up the reload button, whose click leaves the widget
 * as slot_ReloadPPTBtn. The picture path and background colour are read at each paint, so a change
 * to them shows at the next one.
 */
#include "CustomNoPPTWidget.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

CustomNoPPTWidget::CustomNoPPTWidget(QWidget* parent)
    : QWidget(parent)
    , m_noClassLabel(new QLabel(this))
    , m_loadingLabel(new QLabel(this))
    , m_errorLabel(new QLabel(this))
    , m_reloadButton(new QPushButton(this))
    , m_labelFont(QApplication::font())
{
    m_labelFont.setPixelSize(18);
    // All labels start hidden, so there is no message until one of the setters runs.
    for (QLabel* label : { m_noClassLabel, m_loadingLabel, m_errorLabel }) {
        label->setFixedSize(160, 22);
        label->setFont(m_labelFont);
        label->hide();
    }
    m_reloadButton->setStyleSheet(
        QStringLiteral("border-image: url(:/new/icon/image/reloadPPT.png);color:#FFFFFF;padding-bottom:3px;"));
    QFont buttonFont = QApplication::font();
    buttonFont.setPixelSize(16);
    m_reloadButton->setFont(buttonFont);
    m_reloadButton->setText(QStringLiteral("重新加载"));
    // The button starts disabled and hidden; setErrorText() enables and shows it.
    m_reloadButton->setEnabled(false);
    m_reloadButton->hide();
    connect(m_reloadButton, &QPushButton::clicked, this, &CustomNoPPTWidget::onReloadPPT);
}

void CustomNoPPTWidget::setNoClassText()
{
    showOnly(m_noClassLabel, QStringLiteral("课程还没有开始哦~"));
}

void CustomNoPPTWidget::setLoadingText()
{
    showOnly(m_loadingLabel, QStringLiteral("课件加载中..."));
}

void CustomNoPPTWidget::setErrorText()
{
    showOnly(m_errorLabel, QStringLiteral("课件加载失败"));
    m_reloadButton->setEnabled(true);
    m_reloadButton->show();
}

void CustomNoPPTWidget::showOnly(QLabel* label, const QString& text)
{
    // One pass sets all three labels, so the message shown before needs no tracking.
    for (QLabel* l : { m_noClassLabel, m_loadingLabel, m_errorLabel })
        l->setVisible(l == label);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    // The font stays: each label got the label font at construction and may carry the screen's scaled size.
}

void CustomNoPPTWidget::paintEvent(QPaintEvent* event)
{
    qDebug() << "----------PPT---paintEvent" << m_picturePath;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(m_backgroundColor));
    // Roundness 5 of 0..99 on each side: 2.5 percent of the width and of the height.
    painter.drawRoundedRect(QRectF(frameGeometry()), 2.5, 2.5, Qt::RelativeSize);
    painter.setClipRegion(event->region(), Qt::ReplaceClip);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A path that cannot be read gives a null pixmap, which draws nothing.
    const QPixmap picture(m_picturePath);
    // The picture is stretched to a fixed share of the widget, whatever its own shape: a 1000 x
    // 500 widget puts it at (270, 140) with size 460 x 195.
    painter.drawPixmap(
        QRect(int(0.27 * width()), int(0.28 * height()), int(0.46 * width()), int(0.39 * height())), picture);
}
