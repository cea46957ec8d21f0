/*
 * Draws one chat line as a rounded bubble with an avatar, on the right for the student's own lines
 * and on the left, under a name, for the others. The calls have an order: the widget gets its
 * width, fontRect computes the rectangles and returns the row size, setText stores the text and
 * sender, and paintEvent draws from both. Measuring and painting share m_font and one text option,
 * so the height reserved fits the wrapped text.
 */
#include "ChatMessage.h"

#include "ClassroomUiResources.h"
#include "CustomStudentPhotoWidget.h"
#include "ResourceNames.h"

#include <QApplication>
#include <QDebug>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>
#include <QtMath>

namespace {

QTextOption bubbleTextOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

ChatMessage::ChatMessage(QWidget* parent)
    : QWidget(parent)
    , m_font(QApplication::font())
    , m_leftAvatar(new CustomStudentPhotoWidget(this))
    , m_rightAvatar(new CustomStudentPhotoWidget(this))
{
    ClassroomUiResources::init();
    m_font.setPixelSize(16);
}

ChatMessage::~ChatMessage() = default;

QFont ChatMessage::labelFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold); // weight 600
    return font;
}

QString ChatMessage::cutText(const QString& text)
{
    if (text.size() <= MaxChars)
        return text;
    // A character outside the basic plane takes two units. If the last unit kept is the first half
    // of such a pair, it is dropped as well, so the cut never leaves half a character before the
    // mark.
    int n = MaxChars;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + CutMark;
}

void ChatMessage::setStudentPhoto(bool boy)
{
    m_boy = boy;
}

// The width returned is always m_textWidth, so only the height depends on the text; fontRect sets
// m_textWidth first.
QSize ChatMessage::getRealString(QString text)
{
    const QFontMetrics metrics(m_font);
    if (metrics.horizontalAdvance(text) < m_textWidth)
        return QSize(m_textWidth, 30);
    // Laid out as the bubble draws it: wrapped at word boundaries, or inside a word too long for a line.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    painter.setFont(m_font);
    const QRectF bounds = painter.boundingRect(QRectF(0, 0, m_textWidth, 1e6), text, bubbleTextOption());
    return QSize(m_textWidth, qCeil(bounds.height()));
}

QSize ChatMessage::fontRect(QString text, bool left)
{
    m_msg = text;
    m_textWidth = TextWidth;
    const int w = width();
    m_rightAvatar->setGeometry(w - 50, 12, 40, 40);
    m_leftAvatar->setGeometry(10, 12, 40, 40);
    const QSize block = getRealString(text);
    // The 12 extra pixels are the 6 of padding per side that the text rectangles take off again. A
    // one-line block is 30 high, so its bubble is 42: on the left it spans 27 to 68 and the row is
    // 81 high, on the right 12 to 53 and the row is 66. The left bubble starts lower to leave room
    // for the name.
    const QSize bubble(block.width() + 12, block.height() + 12);
    m_leftBubble = QRect(QPoint(58, 27), bubble);
    m_rightBubble = QRect(QPoint(w - block.width() - 70, 12), bubble);
    m_teacherLabel = QRect(58, 12, getRealString(QStringLiteral("Teacher")).width(), 12);
    m_firemanLabel = QRect(58, 12, getRealString(QStringLiteral("Fireman")).width(), 12);
    m_leftText = m_leftBubble.adjusted(6, 6, -6, -6);
    m_rightText = m_rightBubble.adjusted(6, 6, -6, -6);
    return QSize(w, (left ? m_leftBubble.bottom() : m_rightBubble.bottom()) + 13);
}

// The size is not used: the rectangles are those of the last fontRect call, which must have been
// made for the same text.
void ChatMessage::setText(QString text, QSize, User_Type type)
{
    m_msg = std::move(text);
    m_laidOut = QStaticText();
    m_userType = type;
    if (type == User_Me)
        m_rightAvatar->setPhotoName(QString::fromLatin1(m_boy ? ResourceNames::ChatBoy : ResourceNames::ChatGirl));
    else if (type == User_Teacher)
        m_leftAvatar->setPhotoName(QString::fromLatin1(ResourceNames::ChatTeacher));
    else if (type == User_Fireman)
        m_leftAvatar->setPhotoName(QString::fromLatin1(ResourceNames::ChatFireman));
    qDebug().noquote() << "-----setPhotoName" << (m_boy ? "true" : "false");
    m_leftAvatar->update();
    m_rightAvatar->update();
    update();
}

void ChatMessage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const bool own = m_userType == User_Me;
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(own ? m_rightBubble : m_leftBubble, 15, 15);
    painter.setPen(Qt::white);
    painter.setFont(m_font);
    const QRect textRect = own ? m_rightText : m_leftText;
    // After setText the layout is a fresh one without a width, so the next paint always builds it.
    // Plain text format makes markup in a message show as typed.
    if (m_laidOut.text() != m_msg || m_laidOut.textWidth() != textRect.width()) {
        // Laid out once for the text and its width, not at every paint.
        m_laidOut.setTextFormat(Qt::PlainText);
        m_laidOut.setTextOption(bubbleTextOption());
        m_laidOut.setTextWidth(textRect.width());
        m_laidOut.setText(m_msg);
        m_laidOut.prepare(QTransform(), m_font);
    }
    // A static text is drawn from its top left corner, so the vertical centring is done by hand: a
    // layout 20 high in a rectangle of 30 starts 5 pixels down.
    const qreal top = textRect.top() + (textRect.height() - m_laidOut.size().height()) / 2;
    painter.drawStaticText(QPointF(textRect.left(), top), m_laidOut);
    if (own)
        return;
    painter.setFont(labelFont());
    const bool teacher = m_userType == User_Teacher;
    painter.drawText(teacher ? m_teacherLabel : m_firemanLabel, Qt::AlignLeft | Qt::AlignVCenter,
        teacher ? QStringLiteral("Teacher") : QStringLiteral("Fireman"));
}
