/*
 * Shows a note in a bubble whose height follows the text. ShowLayout_MVPNotice just stores the
 * text; resizeEvent measures it, fixes the heights of label and dialog and fills the label, so the
 * text has to be set before the resize event that comes with the first show. The button closes the
 * bubble, which stays allocated for its owner to show again.
 */
#include "DialogMVPNotice.h"

#include "CustomPopWindowBtn.h"
#include "MvpBubble.h"
#include "MvpResources.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

DialogMVPNotice::DialogMVPNotice(QWidget* parent)
    : QWidget(parent)
{
    MvpResources::init();
    setObjectName(QStringLiteral("DialogMVPNotice"));
    setWindowTitle(QStringLiteral("Form"));
    resize(244, 171);
    setMinimumSize(244, 150);
    setMaximumWidth(258);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(12, 17, 9, 0);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("te_MVPNotice"));
    m_note->setMinimumSize(223, 85);
    m_note->setMaximumWidth(223);
    m_note->setStyleSheet(
        QStringLiteral("font-size:12px;\nfont-weight:500;\ncolor:rgba(89,104,118,1);\nline-height:17px;"));
    m_note->setLineWidth(0);
    m_note->setWordWrap(true);
    // The note comes from the server: plain text only.
    m_note->setTextFormat(Qt::PlainText);
    layout->addWidget(m_note);
    layout->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_ok = new CustomPopWindowBtn(this);
    m_ok->setObjectName(QStringLiteral("btn_notice_right"));
    m_ok->setFixedSize(80, 30);
    m_ok->setFlat(true);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_ok->setBtnParameter({ QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_known_normal.png)"),
        QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_known_hover.png)"),
        QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_known_click.png)"), QSize(80, 30), QSize(84, 31) });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        close();
        qDebug() << "------------btn_notice_right";
    });
}

DialogMVPNotice::~DialogMVPNotice() = default;

void DialogMVPNotice::ShowLayout_MVPNotice(QString note)
{
    m_text = std::move(note);
}

void DialogMVPNotice::paintEvent(QPaintEvent*)
{
    MvpBubble::paint(this, 180);
}

void DialogMVPNotice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QFont font = QApplication::font();
    // Matches the 12 pixels in the label's style sheet, so that the measured text wraps much as
    // the drawn text does.
    font.setPixelSize(12);
    const QRect measured = QFontMetrics(font).boundingRect(
        QRect(QPoint(0, 0), m_note->size()), Qt::TextWordWrap | Qt::AlignJustify, m_text);
    int height = measured.height() + 10;
    // 85 is the label's least height, and 85 + 65 = 150 the dialog's: a text measured at 60 gives
    // 70 and is raised to 85, one measured at 100 gives 110 and a dialog of 175.
    if (height <= 84)
        height = 85;
    m_note->setFixedHeight(height);
    // This can bring another resize event; it settles because the same text measures the same
    // again.
    setFixedSize(244, height + 65);
    m_note->setText(m_text);
}
