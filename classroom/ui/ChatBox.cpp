#include "ChatBox.h"

#include <QLabel>

ChatBox::ChatBox(QWidget* parent)
    : QWidget(parent)
    , m_emptyImage(new QLabel(this))
{
    setAttribute(Qt::WA_StyledBackground);
    m_emptyImage->setFixedSize(65, 70);
    m_emptyImage->setStyleSheet(QStringLiteral("border-image: url(:/new/icon/image/chat.png);"));
    themeStyle(QStringLiteral("background-color: rgba(80,54,149, 0.3024);"));
}

void ChatBox::setChatBoxWH(int w, int h)
{
    m_emptyImage->move((w - m_emptyImage->width()) / 2, (h - 50 - m_emptyImage->height()) / 2);
}

void ChatBox::themeStyle(const QString& colour)
{
    setStyleSheet(QStringLiteral("ChatBox {") + colour
        + QStringLiteral("border-top-left-radius: 20px;border-top-right-radius: 20px;"
                         "border-bottom-right-radius: 0;border-bottom-left-radius: 0;}"));
}

void ChatBox::addMessage(QString text, MemberRole role)
{
    Q_UNUSED(role);
    m_messages << text;
}

void ChatBox::sendChatMsg(QString text)
{
    Q_UNUSED(text);
}
