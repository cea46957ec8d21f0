// Chat and stars in a native class of the demo school, through the real main window and SDK sub-process.
#include "NativeClassFixture.h"

#include "AlphaLayoutMaskWidget.h"
#include "ChatBox.h"
#include "DialogStartEffects.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdlib>

// Runs chat and star tests in a shown window with shortened effects. Both star tests share one
// check, whether the star comes from the teacher's message or from the SDK's scenario.
class ChatStarsInClass : public NativeClassFixture
{
protected:
    void SetUp() override
    {
        NativeClassFixture::SetUp();
        DialogStartEffects::setDurationScale(0.05);
        window->resize(1280, 760);
        window->show();
    }
    void TearDown() override
    {
        // The scale and the scenario variable belong to the process, so both are undone here to
        // keep them from affecting later tests.
        DialogStartEffects::setDurationScale(1);
        NativeClassFixture::TearDown();
        ::unsetenv("LUMO_ORVALE_SCENARIO");
    }

    // Waits for the star effect over the window and for its end; true when the first star is lit afterwards.
    bool starPlaysAndLightsTheFirstStar()
    {
        ClassRoom* room = window->classRoom();
        if (!waitUntil([room] { return room->starEffects() != nullptr; }, 10000))
            return false;
        // The QPointer turns null when the effect is deleted, which is how its end is detected
        // below; a plain pointer would dangle.
        QPointer<DialogStartEffects> effect = room->starEffects();
        EXPECT_EQ(effect->geometry(), window->geometry());
        EXPECT_TRUE(window->fadeAlphaLayoutMask()->isVisible());
        // The star in the form stays hidden while the effect plays and appears only after it.
        EXPECT_TRUE(room->form()->star1->isHidden());
        if (!waitUntil([&effect] { return effect.isNull(); }, 10000))
            return false;
        EXPECT_FALSE(room->form()->star1->isHidden());
        // The second star must still be grey, so one message lights exactly one star.
        return room->form()->star1->styleSheet().contains("star_light.png")
            && room->form()->star2->styleSheet().contains("star_grey.png");
    }
};

TEST_F(ChatStarsInClass, OwnLineChatReachesTheTeacherAndHerStarPlaysTheEffect)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    ChatBox* chat = window->classRoom()->chatBox();
    chat->lineEdit()->setText(QStringLiteral("I am ready! 我准备好了"));
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers synchronously, so the key event can live on the stack.
    QApplication::sendEvent(chat->lineEdit(), &enterKey);
    // Searching for the whole text also shows that its Chinese part survives the way to the
    // server.
    EXPECT_TRUE(waitUntil(
        [this] {
            for (const std::string& m : endpoint.receivedMessages())
                if (QString::fromStdString(m).contains(QStringLiteral("I am ready! 我准备好了")))
                    return true;
            return false;
        },
        5000));

    endpoint.sendTeacherMessage("4", "sendStar");
    EXPECT_TRUE(starPlaysAndLightsTheFirstStar());
    leave();
}

// A line typed in one class stays in that class: the next class shows its own room, and the first one shows the
// line again when it is entered again.
TEST_F(ChatStarsInClass, EachClassShowsOnlyItsOwnChat)
{
    const auto typeAndWait = [this](const QString& text) {
        ChatBox* chat = window->classRoom()->chatBox();
        chat->lineEdit()->setText(text);
        QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(chat->lineEdit(), &enterKey);
        return waitUntil(
            [this, text] {
                for (const std::string& m : endpoint.receivedMessages())
                    if (QString::fromStdString(m).contains(text))
                        return true;
                return false;
            },
            5000);
    };
    const auto rows = [this] { return window->classRoom()->chatBox()->chatList()->count(); };
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    ASSERT_TRUE(typeAndWait(QStringLiteral("hello teacher")));
    leave();

    ASSERT_TRUE(enter("1v1", ClassroomService::coursewareClass()));
    // The endpoint's count goes on across classes: the first class was enter 1, this one is enter
    // 2.
    ASSERT_TRUE(endpoint.waitForEnters(2, 5000));
    // The condition never holds, so this just runs the event loop for 300 ms. Missing rows cannot
    // be waited for, only given time to appear.
    waitUntil([] { return false; }, 300); // the room's snapshot has come by now
    EXPECT_EQ(rows(), 0) << "nothing of the other class";
    leave();

    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    // The typed line has to come back from the server, and exactly once.
    EXPECT_TRUE(waitUntil([&] { return rows() == 1; }, 5000)) << "the class's own line, once";
    leave();
}

TEST_F(ChatStarsInClass, VendorLineStarFromTheSdkPlaysTheEffect)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath("scenario.json");
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"messages": [{"after": "enterRoom", "delayMs": 300, "callback": "signal", "type": "SIGNAL_JSON",
        "data": "sendStar"}]})");
    // The file has to be complete and the variable set before enter(), since the SDK process gets
    // its environment when it starts. The scenario then sends the star 300 ms after the room is
    // entered.
    file.close();
    ::setenv("LUMO_ORVALE_SCENARIO", scenario.toUtf8().constData(), 1);
    ASSERT_TRUE(enter("dby", ClassroomService::vendorLineClass()));
    EXPECT_TRUE(starPlaysAndLightsTheFirstStar());
    leave();
}
