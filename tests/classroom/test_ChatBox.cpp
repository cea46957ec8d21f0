/*
 * Drives a chat box with synthetic key and mouse events and direct calls, and reads the effect
 * from its widgets, from the calls RecordingProxy kept and from the analytics outbox. Text typed
 * into the line edit becomes an own row on Enter and goes on to the SDK facade if class
 * information is set. Other people's lines come in through addMessage, a room's whole chat through
 * showRoomChat. Tests about sending call InitCore first and then clear the recorded calls, so that
 * only what the typing causes is counted.
 */
#include "AnalyticsOutbox.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ChatMessage.h"
#include "ClassInfo.h"
#include "CustomSendMessageButton.h"
#include "CustomStudentPhotoWidget.h"
#include "OrvaleWrapper.h"
#include "RecordingProxy.h"
#include "ResourceNames.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A chat box of 300 x 400 in a temporary home, over a recording SDK parent side.
class ChatBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.setChatBoxWH(300, 400);
        box.resize(300, 400);
        // The box has to be shown, because the tests use isVisible(), which is false for children
        // of a hidden window.
        box.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The core goes and posted events are delivered while receiver and box still exist, as the
        // members are destroyed only after TearDown. This also runs after tests that never called
        // InitCore.
        OrvaleWrapper::DestroyCore();
        signallingtest::deliverPosted();
        CLocalLog::PureInstance();
    }

    void type(const QString& text)
    {
        // One key press per character, carrying the text and no key code, so a length limit meets
        // the characters one at a time as in real typing.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box.lineEdit(), &press);
        }
    }
    void pressEnter()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box.lineEdit(), &press);
    }
    static QStringList outbox(const QString& id)
    {
        // Pending records are flushed first, otherwise the file could lack the latest ones.
        CLocalLog::ShareInstance()->flush();
        QStringList out;
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == id)
                out << e.message;
        return out;
    }
    ChatMessage* row(int i) const
    {
        // Null when the row has no ChatMessage widget, as for an unknown role.
        return qobject_cast<ChatMessage*>(box.chatList()->itemWidget(box.chatList()->item(i)));
    }
    // Whether the button shows the icon painted in that file.
    bool showsIcon(const char* resource) const
    {
        // Both images are brought to one format, as QImage's comparison also depends on it, and
        // the icon is asked for in the file's own size to avoid scaling.
        const QImage expected = QImage(QString::fromLatin1(resource)).convertToFormat(QImage::Format_ARGB32);
        const QImage shown
            = box.sendButton()->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        // A resource that fails to load gives a null image, which an empty icon could otherwise
        // match.
        return !expected.isNull() && shown == expected;
    }

    // Members are destroyed in reverse order: the box goes first, while the class information it
    // was given, the receiver, the proxy and the home still exist.
    TempHome home;
    RecordingProxy proxy;
    QObject receiver;
    ClassInfo info;
    ChatBox box;
};

} // namespace

TEST_F(ChatBoxTest, LayoutOfThePartsAndTheEmptyState)
{
    // The button is a 50 x 50 square in the lower right corner (300 - 50, 400 - 50); the line edit
    // takes the other 250 pixels of that strip and the list the 350 above.
    EXPECT_EQ(box.sendButton()->geometry(), QRect(250, 350, 50, 50));
    EXPECT_EQ(box.lineEdit()->geometry(), QRect(0, 350, 250, 50));
    EXPECT_EQ(box.chatList()->geometry(), QRect(0, 0, 300, 350));
    // The integer division centres the image at x = 117, and 122.5 is cut to 122. The text then
    // starts at y = 210, centred at (300 - 120) / 2 = 90.
    EXPECT_EQ(box.emptyImage()->geometry(), QRect((300 - 65) / 2, 122, 65, 70)); // 0.35 x 350 = 122.5
    EXPECT_EQ(box.emptyText()->geometry(), QRect(90, 122 + 70 + 18, 120, 20));
    EXPECT_TRUE(box.emptyImage()->isVisible());
    EXPECT_EQ(box.emptyText()->text(), QStringLiteral("还没有新消息哦~"));
    EXPECT_EQ(box.lineEdit()->placeholderText(), QStringLiteral("在这里输入文字"));
}

TEST_F(ChatBoxTest, TypingKeepsOneHundredFiftyCharactersAndTheIconFollows)
{
    EXPECT_TRUE(showsIcon(ResourceNames::ChatSendIdle));
    // One character more than fits: the 151st has to be dropped, not the first.
    type(QString(151, 'x'));
    EXPECT_EQ(box.lineEdit()->text(), QString(150, 'x'));
    EXPECT_TRUE(box.hasText());
    EXPECT_TRUE(showsIcon(ResourceNames::ChatSendActive));
    // Clearing from code sends no key event, so the icon has to follow the text itself.
    box.lineEdit()->clear();
    EXPECT_FALSE(box.hasText());
    EXPECT_TRUE(showsIcon(ResourceNames::ChatSendIdle));

    // The button lights while it is held and dims on release.
    const QPoint centre(25, 25);
    QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.sendButton(), &press);
    EXPECT_TRUE(showsIcon(ResourceNames::ChatSendActive));
    QMouseEvent release(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box.sendButton(), &release);
    EXPECT_TRUE(showsIcon(ResourceNames::ChatSendIdle));
}

TEST_F(ChatBoxTest, EnterOnAnEmptyLineSendsNothingButReportsBothClicks)
{
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, &receiver);
    box.setClassInfo(&info);
    proxy.calls.clear();
    pressEnter();
    EXPECT_EQ(box.chatList()->count(), 0);
    EXPECT_TRUE(proxy.named("sendSignalMessage").isEmpty());
    // Enter leaves the send button's record first and its own second, and both appear although
    // nothing was sent.
    EXPECT_EQ(outbox("app_click"), (QStringList { "btn_SendMessage_clicked", "press_Enter_to_sendMessage" }));
    EXPECT_TRUE(box.emptyImage()->isVisible());
}

TEST_F(ChatBoxTest, SpacesAreShownAsAnOwnLineAndSentOnTheVendorLine)
{
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, &receiver);
    box.setClassInfo(&info);
    proxy.calls.clear();
    // Only a line of length zero counts as empty; blanks are neither trimmed nor refused.
    type("   ");
    pressEnter();
    ASSERT_EQ(box.chatList()->count(), 1);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->userType(), ChatMessage::User_Me);
    EXPECT_EQ(row(0)->text(), "   ");
    // Without flags the user can't select the row, yet it is made the current one.
    EXPECT_EQ(box.chatList()->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(box.chatList()->item(0)->sizeHint(), QSize(300, 66));
    EXPECT_EQ(box.chatList()->currentRow(), 0);
    const QStringList sent = proxy.named("sendSignalMessage");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(R"("msg":"   ")")) << sent[0].toStdString();
    EXPECT_TRUE(box.lineEdit()->text().isEmpty());
    EXPECT_FALSE(box.emptyImage()->isVisible());
    EXPECT_FALSE(box.emptyText()->isVisible());
    EXPECT_EQ(outbox("app_chat"), QStringList { "OrvaleWrapper_SendChatMsg" });
}

TEST_F(ChatBoxTest, WithoutClassInformationNothingIsSentAndItIsLogged)
{
    // The core exists as in the test above; only setClassInfo is left out, so the missing class
    // information alone stops the sending.
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, &receiver);
    proxy.calls.clear();
    type("hello");
    pressEnter();
    EXPECT_EQ(box.chatList()->count(), 1); // shown, as every own line
    EXPECT_TRUE(proxy.named("sendSignalMessage").isEmpty());
    EXPECT_EQ(outbox("app_chat"), QStringList { "sendChatMsg without class information" });
    box.sendChatMsg(QString()); // an empty text is never sent nor logged
    EXPECT_EQ(outbox("app_chat").size(), 1);
}

TEST_F(ChatBoxTest, RolesChooseTheBubbleAndAnUnknownRoleAddsAnEmptyRow)
{
    box.addMessage("from the teacher", MEMBER_ROLE_TEACHER);
    box.addMessage("from support", MEMBER_ROLE_FIREMAN);
    box.addMessage("mine", MEMBER_ROLE_STUDENT);
    box.addMessage("nobody", static_cast<MemberRole>(5));
    ASSERT_EQ(box.chatList()->count(), 4);
    EXPECT_EQ(row(0)->userType(), ChatMessage::User_Teacher);
    EXPECT_EQ(box.chatList()->item(0)->sizeHint(), QSize(300, 81));
    EXPECT_EQ(row(1)->userType(), ChatMessage::User_Fireman);
    EXPECT_EQ(row(2)->userType(), ChatMessage::User_Me);
    EXPECT_EQ(row(0)->width(), 300);
    // The unknown role still adds a list item, but one without a message widget, and it becomes
    // the current row like the others.
    EXPECT_EQ(row(3), nullptr);
    EXPECT_EQ(box.chatList()->currentRow(), 3);
}

// The room's whole chat, as each entry brings it: rows already shown stay, the rest is added; rows the room does
// not hold in that order are replaced by the room's list.
TEST_F(ChatBoxTest, TheRoomsWholeChatAddsOnlyLinesNotShownYet)
{
    // Rows show long lines cut, while the room hands over the full text; the fourth step checks
    // that such a line is still recognised as already shown.
    const QString longLine(3000, QLatin1Char('x'));
    const struct
    {
        std::vector<ChatMsgData> room;
        // The expected return value of showRoomChat, which is the number of rows kept rather than
        // added: in the third step one row stands, two are new, and the value is 1. It is 0 when
        // the rows are replaced.
        std::size_t added;
        QStringList rows;
    } steps[] = {
        { { { 2, "hello" } }, 1, { "hello" } }, // the first line typed shows ...
        { { { 2, "hello" } }, 1, { "hello" } }, // ... once, however often the room is handed over
        { { { 2, "hello" }, { 1, "hi" }, { 1, longLine } }, 1, { "hello", "hi", ChatMessage::cutText(longLine) } },
        { { { 2, "hello" }, { 1, "hi" }, { 1, longLine } }, 3, { "hello", "hi", ChatMessage::cutText(longLine) } },
        { { { 1, "hi" } }, 0, { "hi" } }, // the room lost lines: its list replaces the rows
        { { { 2, "hello" }, { 1, "hi" } }, 0, { "hello", "hi" } }, // another order: replaced too
    };
    int n = 0;
    // The steps share one box, so the rows left by one step are the starting point of the next and
    // their order matters.
    for (const auto& step : steps) {
        if (n == 0)
            box.addMessage("hello", MEMBER_ROLE_STUDENT); // shown at once when typed
        EXPECT_EQ(box.showRoomChat(step.room), step.added) << "step " << n;
        QStringList rows;
        for (int i = 0; i < box.chatList()->count(); ++i)
            rows << (row(i) ? row(i)->text() : QString());
        EXPECT_EQ(rows, step.rows) << "step " << n;
        ++n;
    }
}

TEST_F(ChatBoxTest, ClearingRemovesEveryRowAndTheEmptyStateStaysAway)
{
    box.addMessage("one", MEMBER_ROLE_TEACHER);
    box.addMessage("two", MEMBER_ROLE_STUDENT);
    QPointer<ChatMessage> first = row(0);
    box.clearChatMessage();
    // Removed row widgets are freed by deferred deletion, which processEvents does not carry out
    // by itself; sending those events here lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.chatList()->count(), 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(box.emptyImage()->isVisible());
    EXPECT_FALSE(box.emptyText()->isVisible());
    EXPECT_EQ(outbox("app_chat"), QStringList { "clearChatMessage" });
}

TEST_F(ChatBoxTest, StudentPhotoChangesOnlyLaterLines)
{
    box.setStudentPhoto(true);
    box.addMessage("a boy's line", MEMBER_ROLE_STUDENT);
    box.setStudentPhoto(false);
    box.addMessage("a girl's line", MEMBER_ROLE_STUDENT);
    // The first row keeps the photo it was made with, although the setting changed before the
    // second was added.
    EXPECT_EQ(row(0)->rightAvatar()->photoName(), ResourceNames::ChatBoy);
    EXPECT_EQ(row(1)->rightAvatar()->photoName(), ResourceNames::ChatGirl);
    EXPECT_TRUE(row(1)->leftAvatar()->photoName().isEmpty());
}

TEST_F(ChatBoxTest, SkinSetsTheBackgroundOfTheThreeParts)
{
    const QString background = "background-color:#123456;";
    box.themeStyle(background);
    // The skin's text is put in front of the part's own declarations unchanged, so it must end
    // with a semicolon. The line edit differs in wrapping it in a QLineEdit selector.
    EXPECT_TRUE(box.chatList()->styleSheet().startsWith(background + "border-top-left-radius: 20px;"));
    EXPECT_TRUE(box.lineEdit()->styleSheet().startsWith("QLineEdit {" + background + "border: 1px"));
    EXPECT_TRUE(box.sendButton()->styleSheet().startsWith(background + "border: 1px"));
}
