// The emergency class list on the main window against the demo school: the child the start page signed in sees
// the caption's entry button, the school's classes as cards with their teachers' photos, goes back, refreshes,
// chooses the child again, enters the started class in the native classroom and finds the button again after it.
#include "DemoStartPageFixture.h"

#include "DialogChooseChild.h"
#include "EmergencyEntryService.h"
#include "MVPClassWidget.h"
#include "SchedulePage.h"
#include "ThemeManager.h"
#include "Ui_MVPClassWidget.h"
#include "Ui_MainWindow.h"
#include "Ui_SchedulePage.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>

class MvpDemoSchoolOnMainWindow : public DemoStartPageClasses
{
protected:
    bool keepsEmergencyService() const override { return true; }
    void moreRoutes() override
    {
        takeRoad(""); // the start page only signs the child in
        emergency = std::make_unique<EmergencyEntryService>(children, EmergencyEntryService::Settings {});
        emergency->registerOn(school);
    }
    void beforeWindow() override
    {
        DemoStartPageClasses::beforeWindow();
        previousCache = cachePath;
        cachePath = home.path() + "/cache"; // the framework's cache folder, which exists
        QDir().mkpath(cachePath);
        // The school asks for a new switch poll every ten seconds: a tenth of a second each here.
        MvpEntry::shared()->setTimingForTest(10, 100);
    }
    void TearDown() override
    {
        DemoStartPageClasses::TearDown();
        cachePath = previousCache;
    }

    QPushButton* entryButton() const { return window->form()->btn_mvp_enter; }
    // The list screen once it shows the school's seven classes, each with its teacher's photo.
    MVPClassWidget* listWithTheClasses()
    {
        const bool shown = waitUntil(
            [this] {
                MVPClassWidget* list = window->mvpClassWidget();
                if (!list || window->subViewStack()->currentWidget() != list || list->cards().size() != 7)
                    return false;
                for (SchedulePage* card : list->cards())
                    if (card->form()->teacherPhoto->photo().isNull())
                        return false;
                return true;
            },
            20000);
        if (!shown) {
            MVPClassWidget* list = window->mvpClassWidget();
            int photos = 0;
            if (list)
                for (SchedulePage* card : list->cards())
                    photos += card->form()->teacherPhoto->photo().isNull() ? 0 : 1;
            ADD_FAILURE() << "list " << (list ? "shown" : "none") << ", cards " << (list ? list->cards().size() : -1)
                          << ", photos " << photos << ", class list events "
                          << events("app_queryClassInfo_error").join("|").toStdString() << " cachePath "
                          << cachePath.toStdString();
        }
        return shown ? window->mvpClassWidget() : nullptr;
    }
    // A new list screen in place of list.
    MVPClassWidget* anotherList(MVPClassWidget* list)
    {
        QPointer<MVPClassWidget> old(list);
        return waitUntil([&] { return old.isNull(); }, 10000) ? listWithTheClasses() : nullptr;
    }

    std::unique_ptr<EmergencyEntryService> emergency;
    QString previousCache;
};

TEST_F(MvpDemoSchoolOnMainWindow, TheListShowsTheDemoClassesAndItsStartedCardEntersTheNativeClassroom)
{
    Util_SetMainWindow(window.get());
    window->resize(1280, 760);
    window->show();
    ASSERT_TRUE(waitUntil([this] { return entryButton()->isVisible(); }, 60000))
        << "the signed-in child's switch; child " << MvpEntry::shared()->GetQueryId().toStdString() << " normal "
        << MvpEntry::shared()->normalEntry() << ", captures "
        << (events("app_cache_student_failed!") + events("app_cache_student_ignore!")).join("|").toStdString();

    entryButton()->click();
    MVPClassWidget* list = listWithTheClasses();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(entryButton()->isVisible());
    int started = 0;
    for (SchedulePage* card : list->cards())
        started += card->form()->button->isEnabled() ? 1 : 0;
    EXPECT_EQ(started, 1) << "one class has begun";

    // Back to the start page, and in again.
    list->form()->pushButton_back->click();
    ASSERT_TRUE(waitUntil([this] { return window->mvpClassWidget() == nullptr; }));
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
    EXPECT_TRUE(entryButton()->isVisible());
    entryButton()->click();
    list = listWithTheClasses();
    ASSERT_NE(list, nullptr);

    // Refresh and a child chosen in the chooser each build a new screen.
    list->form()->pushButton_refresh->click();
    list = anotherList(list);
    ASSERT_NE(list, nullptr) << "refreshed";
    list->form()->pushButton_switchChild->click();
    ASSERT_TRUE(waitUntil([&] { return list->chooser() && list->chooser()->isVisible(); }));
    // Clicked from the event loop, as a user's click is: the window deletes the old screen later.
    QTimer::singleShot(0, list->chooser()->confirmButton(), &QPushButton::click);
    list = anotherList(list);
    ASSERT_NE(list, nullptr) << "after the chooser";
    EXPECT_EQ(events("app_MVP_signal_choosechild_ok").size(), 1);

    // The started card takes the remembered child into its class on the own line.
    QStringList entries;
    QObject::connect(window.get(), &MainWindow::signal_ShowNAClassUI, window.get(),
        [&](QString type, QString classId, QString student, QString auth, QString, QString) {
            entries << QStringList { type, classId, student, auth }.join('|');
        });
    for (SchedulePage* card : list->cards())
        if (card->form()->button->isEnabled())
            card->form()->button->click();
    ASSERT_TRUE(waitUntil(
        [this] { return window->classRoom() && window->subViewStack()->currentWidget() == window->classRoom(); },
        30000))
        << entries.join(", ").toStdString();
    const DemoChildren::Child& child = children.first();
    EXPECT_EQ(entries,
        QStringList { QStringLiteral("1v1|%1|%2|%3")
                          .arg(QString::fromStdString(ClassroomService::ownLineClass().classId),
                              QString::fromStdString(child.studentId), QString::fromStdString(child.authorization)) });
    EXPECT_TRUE(waitUntil([] { return events("app_ui_enterRoomResult").contains("code:100"); }, 20000));
    EXPECT_EQ(window->mvpClassWidget(), nullptr);
    EXPECT_FALSE(entryButton()->isVisible()) << "hidden in class";

    // Leaving returns to the start page with the entry button back.
    leave();
    EXPECT_TRUE(waitUntil([this] { return entryButton()->isVisible() && entryButton()->isEnabled(); }));
    EXPECT_EQ(events("app_MVP_signal_exitClass").size(), 1) << "the class had been entered from the list";
}
