/*
 * Keeps a list of chat rows in step with m_shown, a plain record of the same lines. A line comes
 * from the input box, where it is shown first and then sent, or from the room's list, where
 * showRoomChat compares it with m_shown by position; both ways end in addMessage. Because of that
 * comparison, rows and records must be added and cleared together. The children are placed by
 * setChatBoxWH and not by a layout, and setClassInfo has to come before anything can be sent.
 */
#include "ChatBox.h"

#include "ChatMessage.h"
#include "ClassInfo.h"
#include "ClassroomUiResources.h"
#include "CustomSendMessageButton.h"
#include "OrvaleWrapper.h"
#include "ResourceNames.h"
#include "reportLog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

// Corners of the list (top) and of the input row (bottom left and right).
const char kListCorners[] = "border-top-left-radius: 20px;border-top-right-radius: 20px;"
                            "border-bottom-right-radius: 0;border-bottom-left-radius: 0;";
// Closes the brace of the QLineEdit rule that themeStyle opens, so it only works after that
// opening and a background.
const char kInputRest[] = "border: 1px solid rgba(255, 255, 255, 0.2);border-bottom-left-radius: 20px;"
                          "border-bottom-right-radius: 0;border-top-right-radius: 0;border-top-left-radius: 0;"
                          "color:#FFFFFF;border-left-style: hidden;border-bottom-style: hidden;"
                          "border-right-style: hidden; }QLineEdit::focus {}";
// Bare declarations without a selector or braces, unlike the input's fragment: the background is
// simply put in front of them.
const char kSendRest[] = "border: 1px solid rgba(255, 255, 255, 0.2);border-bottom-right-radius: 20px;"
                         "border-bottom-left-radius: 0;border-top-right-radius: 0;border-top-left-radius: 0;"
                         "border-right-style: hidden;border-bottom-style: hidden;";
const char kDefaultBackground[] = "background-color: rgba(80,54,149, 0.3024);";

QFont appFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

ChatBox::ChatBox(QWidget* parent)
    : QWidget(parent)
    , m_sendButton(new CustomSendMessageButton(this))
    , m_lineEdit(nullptr)
    , m_chatList(new QListWidget(this))
{
    ClassroomUiResources::init();
    m_lineEdit = new QLineEdit(this);
    // Created after the list, so the picture and its text stack above it and show over its empty
    // area.
    m_emptyImage = new QLabel(this);
    m_emptyText = new QLabel(this);
    m_emptyImage->setFixedSize(65, 70);
    m_emptyText->setFixedSize(120, 20);
    connect(m_sendButton, &QPushButton::clicked, this, &ChatBox::slot_btn_SendMessage_clicked);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ChatBox::slot_lineEdit_textChanged);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &ChatBox::slot_lineEdit_keyPressEnter);
    connect(m_chatList, &QListWidget::currentItemChanged, this, &ChatBox::slot_chatList_currentItemChanged);
    setStyle();
}

void ChatBox::setChatBoxWH(int width, int height)
{
    m_width = width;
    m_height = height;
    setPosition();
}

// For 300 x 400 the list gets 300 x 350, the input 250 x 50 at (0, 350) and the button 50 x 50 at
// (250, 350). The size comes from setChatBoxWH, not from the widget's own size.
void ChatBox::setPosition()
{
    m_chatList->setGeometry(0, 0, m_width, m_height - 50);
    m_lineEdit->setGeometry(0, m_height - 50, m_width - 50, 50);
    m_sendButton->setGeometry(m_width - 50, m_height - 50, 50, 50);
}

// Centres the empty state on the list's present geometry, not on the event's size, so the list
// should be placed before the resize. For a list of 300 x 350 the picture goes to (117, 122) and
// the text to (90, 210), 18 pixels below the picture.
void ChatBox::resizeEvent(QResizeEvent* event)
{
    const int lw = m_chatList->width();
    const int lh = m_chatList->height();
    const int imageY = static_cast<int>(0.35 * lh);
    m_emptyImage->move((lw - m_emptyImage->width()) / 2, imageY);
    m_emptyText->move((lw - m_emptyText->width()) / 2, imageY + m_emptyImage->height() + 18);
    QWidget::resizeEvent(event);
}

void ChatBox::setStyle()
{
    m_lineEdit->setFont(appFont(13));
    m_lineEdit->setMaxLength(MaxTextLength);
    m_lineEdit->setTextMargins(5, 5, 5, 5);
    m_lineEdit->setPlaceholderText(QStringLiteral("在这里输入文字"));
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit { ") + kDefaultBackground
        + QStringLiteral("border: 1px solid rgba(255, 255, 255, 0.2);border-bottom-left-radius: 20px;"
                         "border-bottom-right-radius: 0;border-top-right-radius: 0;border-top-left-radius: 0;"
                         "color: #FFFFFF;border-left-style: hidden;border-bottom-style: hidden;"
                         "border-right-style: hidden; }QLineEdit::focus {}"));

    m_sendButton->setCursor(Qt::PointingHandCursor);
    m_sendButton->setSendIcon(ResourceNames::ChatSendIdle);
    m_sendButton->setStyleSheet(QLatin1String(kDefaultBackground) + QLatin1String(kSendRest));

    m_emptyImage->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(ResourceNames::ChatEmpty));
    m_emptyText->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    m_emptyText->setFont(appFont(14));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setText(QStringLiteral("还没有新消息哦~"));

    m_chatList->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on the list leaves the keyboard focus where it was, for example in the input line.
    m_chatList->setFocusPolicy(Qt::NoFocus);
    // Rows differ in height with their text, so scrolling by whole rows would jump; the single
    // step of 10 is in pixels.
    m_chatList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_chatList->verticalScrollBar()->setSingleStep(10);
    m_chatList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chatList->setStyleSheet(QLatin1String(kDefaultBackground) + QLatin1String(kListCorners));
    m_chatList->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:8px;background:rgba(0,0,0,0%);margin:0px,0px,0px,0px;}"
        "QScrollBar::handle:vertical{width:8px;background:rgba(0,0,0,25%);border-radius: 10px;min-height:20;}"
        "QScrollBar::add-line:vertical{height:0px;width:8px;subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical{height:0px;width:8px;subcontrol-position:top;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(0,0,0,10%);border-radius:10px;}"));
}

// Replaces the sheets of the list, the input and the button, while fonts, icons and the scroll bar
// keep what setStyle gave them. The fragment must hold bare declarations and end with a semicolon,
// because more declarations follow it directly.
void ChatBox::themeStyle(const QString& background)
{
    m_chatList->setStyleSheet(background + QLatin1String(kListCorners));
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit {") + background + QLatin1String(kInputRest));
    m_sendButton->setStyleSheet(background + QLatin1String(kSendRest));
}

void ChatBox::addMessage(QString text, MemberRole role)
{
    // A line from outside may be of any length; laying out megabytes would stop the GUI thread.
    text = ChatMessage::cutText(text);
    // Recorded for unknown roles too, since they also get a row: entry i of m_shown has to
    // describe row i.
    m_shown.push_back({ static_cast<int>(role), text });
    auto* message = new ChatMessage(this);
    message->setStudentPhoto(m_studentPhoto);
    // The width must be fixed before fontRect, which places the right-hand bubble and avatar from
    // it.
    message->setFixedWidth(m_chatList->width());
    auto* item = new QListWidgetItem(m_chatList);
    ChatMessage::User_Type type = ChatMessage::User_Me;
    bool known = true;
    // The role may come from showRoomChat as a cast number, so it can lie outside the known values
    // and needs the default branch.
    switch (static_cast<int>(role)) {
    case MEMBER_ROLE_TEACHER:
        type = ChatMessage::User_Teacher;
        break;
    case MEMBER_ROLE_STUDENT:
        type = ChatMessage::User_Me;
        break;
    case MEMBER_ROLE_FIREMAN:
        type = ChatMessage::User_Fireman;
        break;
    default:
        known = false;
    }
    if (known) {
        const QSize size = message->fontRect(text, type != ChatMessage::User_Me);
        item->setSizeHint(size);
        item->setFlags(Qt::NoItemFlags);
        message->setText(text, size, type);
        m_chatList->setItemWidget(item, message);
    } else {
        // No sender: the row stays empty.
        delete message;
    }
    // Scrolls to the new line and, through currentItemChanged, hides the empty state.
    m_chatList->setCurrentRow(m_chatList->count() - 1);
}

std::size_t ChatBox::showRoomChat(const std::vector<ChatMsgData>& messages)
{
    // The rows shown are usually the room's first lines (the snapshot of a reconnect): only the rest is added.
    // Otherwise (a line of ours the room never got, a line of the room we never showed) the room's list replaces
    // the rows.
    std::size_t same = 0;
    // More rows than room lines can't be a beginning of the room's list, so the comparison is
    // skipped and same stays 0, which leads to the replacement below.
    if (m_shown.size() <= messages.size()) {
        while (same < m_shown.size() && m_shown[same].role == messages[same].role
            && m_shown[same].msg == ChatMessage::cutText(messages[same].msg))
            ++same;
    }
    // With A, B shown and A, B, C in the room, same is 2 and only C is added. With A, X shown and
    // A, B in the room, same stops at 1, so the rows are cleared, both lines are added and 0 is
    // returned. With nothing shown, nothing is cleared.
    if (same != m_shown.size()) {
        same = 0;
        clearChatMessage();
    }
    for (std::size_t i = same; i < messages.size(); ++i)
        addMessage(messages[i].msg, static_cast<MemberRole>(messages[i].role));
    return same;
}

// Only sends and logs; showing the line is left to the caller.
void ChatBox::sendChatMsg(const QString& text)
{
    if (text.isEmpty())
        return;
    if (!m_classInfo) {
        reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("sendChatMsg without class information"));
        return;
    }
    if (OrvaleWrapper::SendChatMsg(*m_classInfo, text))
        reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("OrvaleWrapper_SendChatMsg"));
    else
        reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("sendChatMsg without signalling session"));
}

void ChatBox::setStudentPhoto(bool boy)
{
    m_studentPhoto = boy;
}

// Keeps the pointer, not a copy: info must outlive its use here or be replaced by null, which
// makes sendChatMsg log and return.
void ChatBox::setClassInfo(const ClassInfo* info)
{
    m_classInfo = info;
}

void ChatBox::clearChatMessage()
{
    if (m_chatList) {
        // The count is read once because it shrinks with each takeItem. Taking an item hands its
        // ownership to the caller, hence the delete.
        const int rows = m_chatList->count();
        for (int i = 0; i < rows; ++i)
            delete m_chatList->takeItem(0);
    }
    m_shown.clear();
    reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("clearChatMessage"));
}

void ChatBox::slot_lineEdit_textChanged()
{
    m_hasText = !m_lineEdit->text().isEmpty();
    m_sendButton->setSendIcon(m_hasText ? ResourceNames::ChatSendActive : ResourceNames::ChatSendIdle);
}

// Goes through the button's click, so Enter and the mouse share one sending path and its checks.
void ChatBox::slot_lineEdit_keyPressEnter()
{
    m_sendButton->click();
    reportLog::localUIClicked(QStringLiteral("press_Enter_to_sendMessage"));
}

// Nothing in this class shows the two again, so they stay hidden even after clearChatMessage.
void ChatBox::slot_chatList_currentItemChanged(QListWidgetItem*, QListWidgetItem*)
{
    m_emptyImage->hide();
    m_emptyText->hide();
}

void ChatBox::slot_btn_SendMessage_clicked()
{
    const QString text = m_lineEdit->text();
    if (m_hasText && !OrvaleWrapper::CanSendChat()) {
        // Not shown as sent: the line stays in the box until the class's link is back.
        reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("sendChatMsg without signalling session"));
        reportLog::localUIClicked(QStringLiteral("btn_SendMessage_clicked"));
        return;
    }
    if (m_hasText) {
        addMessage(text, MEMBER_ROLE_STUDENT);
        sendChatMsg(text);
    }
    // Clearing fires textChanged, which resets m_hasText and the idle icon. With no text this
    // changes nothing, and the click is only logged.
    m_lineEdit->clear();
    reportLog::localUIClicked(QStringLiteral("btn_SendMessage_clicked"));
}
