#include "CustomNoPPTWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

CustomNoPPTWidget::CustomNoPPTWidget(QWidget* parent)
    : QWidget(parent)
    , m_noClassLabel(new QLabel(this))
    , m_loadingLabel(new QLabel(this))
    , m_errorLabel(new QLabel(this))
    , m_reloadButton(new QPushButton(QStringLiteral("重新加载"), this))
{
    QFont font = QApplication::font();
    font.setPixelSize(18);
    for (QLabel* label : { m_noClassLabel, m_loadingLabel, m_errorLabel }) {
        label->setFixedSize(160, 22);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
        label->hide();
    }
    m_reloadButton->setStyleSheet(QStringLiteral("color:#FFFFFF;background-color: rgba(87, 59, 163, 1);"
                                                 "border-radius: 20px;"));
    m_reloadButton->hide();
    m_reloadButton->setEnabled(false);
    connect(m_reloadButton, &QPushButton::clicked, this, &CustomNoPPTWidget::slot_ReloadPPTBtn);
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
    m_reloadButton->show();
    m_reloadButton->setEnabled(true);
}

void CustomNoPPTWidget::showOnly(QLabel* label, const QString& text)
{
    for (QLabel* l : { m_noClassLabel, m_loadingLabel, m_errorLabel })
        l->setVisible(l == label);
    label->setText(text);
}

void CustomNoPPTWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), m_backgroundColor);
    const QPixmap picture(m_picturePath);
    if (picture.isNull())
        return;
    const QSize size = picture.size().scaled(width() / 3, height() / 3, Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, height() * 62 / 100 - size.height() - 16), size), picture);
}
