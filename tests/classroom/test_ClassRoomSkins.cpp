// The classroom applying skins: the built-in look, style maps, the progress pages and the load-error box, and
// whole skins from the demo school's skin service.
#include "ClassRoomFixture.h"

#include "AnalyticsOutbox.h"
#include "CCameraMaskWidget.h"
#include "CConfigJson.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ClassVideoWidget.h"
#include "CustomNoPPTWidget.h"
#include "DialogMessageBox.h"
#include "ForbidTheme.h"
#include "LocalCameraDefaultWidget.h"
#include "LocalServer.h"
#include "ParseJson.h"
#include "PreThemePushbutton.h"
#include "PreThemeWidget.h"
#include "SkinService.h"
#include "Skinning.h"
#include "ThemeCategoryWidget.h"
#include "ThemeWidget.h"
#include "Ui_Skinning.h"
#include "Ui_UpdatingTheme.h"
#include "UpdatingTheme.h"
#include "WidgetMainArea.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <httplib.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// ThemeManager is a singleton that outlives every test here, so whatever a test leaves in it would
// reach the next one. The tests reach the skin code in three ways: by calling the classroom's
// slots directly, by emitting the manager's signal, or through real requests to a local server.
class ClassRoomSkins : public ClassRoomFixture
{
protected:
    // The order matters. The download thread ends and the shared flags are reset first, then the
    // base takes down its part, and only then does the server stop, so no download of this test is
    // still talking to a server that is going away.
    void TearDown() override
    {
        ThemeManager::getInstance()->terminateDownloadThread();
        ThemeManager::getInstance()->m_isSkinning = false;
        ThemeManager::getInstance()->m_cancelUpdate = false;
        ClassRoomFixture::TearDown();
        // A test that did not call startSchool has no server and no running thread, and join would
        // throw on it. stop() comes first because it makes listen_after_bind return; without it
        // join would wait forever.
        if (school) {
            school->stop();
            schoolThread.join();
        }
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
    }

    // The demo school's skin service on 127.0.0.1 as the "theme" service, for class c1 of student u1.
    void startSchool(int forcedThemeId = 0)
    {
        SkinService::Settings settings;
        settings.forcedThemeId = forcedThemeId;
        skins = std::make_unique<SkinService>(settings);
        school = std::make_unique<httplib::Server>();
        skins->registerOn(*school);
        port = school->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        schoolThread = std::thread([this] { school->listen_after_bind(); });
        const QString path = home.path() + "/config.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
            R"({"app": "lumo_skin_test", "version": "1.0.0", "service": {"theme": "http://127.0.0.1:%1/"}})")
                       .arg(port)
                       .toUtf8());
        // Closing writes out the buffered text, so the file is whole on disk before the config is
        // pointed at it.
        file.close();
        CConfigJson::setConfigPathForTest(path);
        CConfigJson::PureInstance();
        QDir().mkpath(cachePath);
        ThemeManager::getInstance()->setClassInfo("c1", "u1", "Bearer demo");
    }

    static bool waitUntil(const std::function<bool()>& done, int ms = 10000)
    {
        return signallingtest::waitUntil(done, ms);
    }
    // Returns the messages logged under one event id, in outbox order. The flush comes first so
    // that lines the log still holds back are counted too. An id that was never logged gives an
    // empty list.
    static QStringList outbox(const QString& id)
    {
        CLocalLog::ShareInstance()->flush();
        QStringList out;
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == id)
                out << e.message;
        return out;
    }
    UpdatingTheme* updatingPage() const { return room->findChild<UpdatingTheme*>(); }
    Skinning* skinningPage() const { return room->findChild<Skinning*>(); }

    // Presses the button with this text of the modal box as soon as one is open.
    void answerBoxWith(const QString& text)
    {
        auto* poll = new QTimer();
        QObject::connect(poll, &QTimer::timeout, poll, [poll, text] {
            auto* box = qobject_cast<DialogMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->text() == text) {
                    // deleteLater instead of delete, because this lambda is running from the
                    // timer's own signal. It is asked for before the click, since the click ends
                    // the box and lets the waiting code go on.
                    poll->deleteLater();
                    button->click();
                    return;
                }
            }
        });
        poll->start(5);
    }

    std::unique_ptr<SkinService> skins;
    std::unique_ptr<httplib::Server> school;
    std::thread schoolThread;
    int port = 0;
};

} // namespace

// Pins the size and the wiring of the key map. Of the 29 keys 19 point to a widget and the other
// 10 have a null one, so adding a key means changing the first number and, if it has a widget, the
// second too.
TEST_F(ClassRoomSkins, TheKeyMapIsTheServicesBase)
{
    const QMap<QString, WidgetStyleInfo> keys = room->keyWidgets();
    EXPECT_EQ(keys.size(), 29);
    int withWidget = 0;
    for (const WidgetStyleInfo& info : keys)
        withWidget += info.widget != nullptr;
    EXPECT_EQ(withWidget, 19);
    EXPECT_EQ(keys["BgImage"].widget, static_cast<QWidget*>(room.get()));
    EXPECT_EQ(keys["cbEmptyImages"].widget, static_cast<QWidget*>(room->chatBox()->emptyImage()));
    EXPECT_EQ(keys["settingColor"].widget, static_cast<QWidget*>(room->cameraMask()));
    EXPECT_EQ(keys["themeBtnNormal"].baseStyle, keys["helpBtnNormal"].baseStyle);
}

// Opens the picker and both progress pages at once, so that a single signal has to close all
// three. The picker is only hidden and can still be reached through the room, while the two pages
// must be gone from its children.
TEST_F(ClassRoomSkins, TheBuiltInLookClosesPagesAndThePickerAndClearsThePick)
{
    room->show();
    room->slot_btnTheme_clicked(); // before class: the picker opens
    ASSERT_TRUE(room->themeWidget());
    ASSERT_TRUE(room->themeWidget()->isVisible());
    room->slot_updatingTheme(30);
    room->slot_skinningProgress(30);
    ASSERT_TRUE(updatingPage() && skinningPage());
    EXPECT_EQ(updatingPage()->geometry(), QRect(QPoint(0, 0), room->size()));
    // Set by hand because no download runs here; otherwise the check that the flag is cleared
    // would pass without anything having cleared it.
    ThemeManager::getInstance()->m_isSkinning = true;
    // A counter and not a flag, so that a second finished signal would fail the test as well.
    int finished = 0;
    QObject::connect(room.get(), &ClassRoom::signal_updateThemeFinished, [&finished] { ++finished; });

    // The checks follow without a wait, so the whole change must be done by the time the emit
    // returns.
    emit ThemeManager::getInstance()->signal_defaultTheme();

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(form()->labelLevel->styleSheet(), "padding-top:4px;color:#FFFFFF;");
    EXPECT_EQ(form()->labelUnit->styleSheet(), "padding-top:4px;color:#FFFFFF;");
    // Qt applies a style sheet's icon size when the widget is polished. Asking for that here makes
    // iconSize() show the new style even if the button has not been painted since.
    form()->pushButtonTheme->ensurePolished();
    EXPECT_EQ(form()->pushButtonTheme->iconSize(), QSize(24, 24));
    EXPECT_EQ(updatingPage(), nullptr);
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_FALSE(room->themeWidget()->isVisible());
    EXPECT_FALSE(ThemeManager::getInstance()->m_isSkinning);
    // The opening value 30 went through the room's slots, which log under other ids, so just the
    // closing 100 is expected under these two.
    EXPECT_EQ(outbox("app_theme_updatingTheme"), QStringList { "progress 100" });
    EXPECT_EQ(outbox("app_theme_skinning"), QStringList { "progress 100" });
    EXPECT_EQ(form()->remoteDefault->nameLabel()->styleSheet(), "font-weight: 500; color:rgba(255,255,255)");
    EXPECT_EQ(room->chatBox()->emptyImage()->styleSheet(), "border-image: url(:/new/icon/image/chat.png);");
}

// Two maps are applied in a row: the first sets colours in several spellings, the second lacks
// some keys and must leave the matching widgets with what the first one gave them.
TEST_F(ClassRoomSkins, ColoursWrittenWithZeroXAndMapsLackingKeys)
{
    QMap<QString, WidgetStyleInfo> map = room->keyWidgets();
    // 0x is rewritten to #, and Qt reads eight digits as alpha, red, green, blue: 0x33000000
    // becomes #33000000, black with alpha 0x33, or 51 of 255. This one key colours both the empty
    // slide page and the local camera's default picture.
    map["EmptyBgColor"].color = "0x33000000";
    // Here the value is a whole style declaration, so the 0x sits in the middle of the text. The
    // class label takes the result as it is, while the level label puts its padding in front of
    // it.
    map["lessonNameTextColor"].color = "color:0xFFFF8800;";
    map["chatOutBorderColor"].borderColor = "#80FF0000";
    room->slot_changeTheme(map);
    EXPECT_EQ(form()->noPPTWidget->m_backgroundColor, QColor("#33000000"));
    EXPECT_EQ(form()->noPPTWidget->m_backgroundColor.alpha(), 0x33);
    EXPECT_EQ(form()->localDefault->m_fillColor, QColor("#33000000"));
    EXPECT_EQ(form()->labelClass->styleSheet(), "color:#FFFF8800;");
    EXPECT_EQ(form()->labelLevel->styleSheet(), "padding-top:4px;color:#FFFF8800;");
    EXPECT_EQ(form()->widgetMainArea->frameColor(), QColor("#80FF0000"));

    // Keys missing from a map leave their widgets as they are; the rest is applied.
    map = room->keyWidgets();
    map.remove("lessonNameTextColor");
    map.remove("chatOutBorderColor");
    map.remove("toolRightBgColor");
    // Read after the first map and before the second, so the comparison below shows that the
    // second one did not touch the help button.
    const QString helpBefore = form()->pushButtonHelp->styleSheet();
    // A key that is present, with a value found nowhere else, proves that the second map was
    // applied at all and not dropped because of its gaps.
    map["BgImage"].image = "ClassRoom {background: #102030;}";
    room->slot_changeTheme(map);
    EXPECT_EQ(form()->labelClass->styleSheet(), "color:#FFFF8800;");
    EXPECT_EQ(form()->widgetMainArea->frameColor(), QColor("#80FF0000"));
    EXPECT_EQ(form()->pushButtonHelp->styleSheet(), helpBefore);
    EXPECT_EQ(room->styleSheet(), "ClassRoom {background: #102030;}");
}

// Checks two sides of the same thing: a video frame must not cause repaints of the widgets beneath
// the video, yet a new background must show up in the video's corners without any new frame.
TEST_F(ClassRoomSkins, TheVideoCornersShowTheNewBackgroundAndFramesRepaintNothingUnderThem)
{
    room->show();
    ClassVideoWidget* video = form()->remoteOpengl;
    form()->stackedWidgetRemoteVideo->setCurrentWidget(video);
    // Builds one grey 320 x 240 picture in planar YUV: 76800 bytes of brightness, then 38400 bytes
    // of colour at the neutral 128, together 115200. Running the events afterwards delivers the
    // paint that the frame asks for, so each call can be counted on its own.
    const auto frame = [video](unsigned char luma) {
        auto* data = static_cast<char*>(std::malloc(320 * 240 * 3 / 2));
        std::memset(data, luma, 320 * 240);
        std::memset(data + 320 * 240, 128, 320 * 240 / 2);
        video->DisplayVideoFrameYUV(data, 320, 240, 320 * 240 * 3 / 2);
        QApplication::processEvents();
    };
    // The first frame is shown before anything is counted, so that the first paint of the freshly
    // selected page does not spoil the numbers.
    frame(100);
    // Grabs the whole room and reads the pixel at the video's top left point. Grabbing the video
    // alone would not show what the room paints behind it.
    const auto corner = [&] { return room->grab().toImage().pixelColor(video->mapTo(room.get(), QPoint())); };

    // What lies under the corners: the screen's own paint and the stacked pages' ancestors.
    struct PaintCount : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
        int paints = 0;
    } under;
    // Starts at the video's parent and climbs to the top window, so the video's own paints are not
    // counted here. Qt drops the filter by itself when this local object is destroyed before the
    // room.
    for (QWidget* w = video->parentWidget(); w; w = w->parentWidget())
        w->installEventFilter(&under);
    // Two frames must give exactly two paints of the video and none above it. This has to be
    // measured before the loop below, whose background changes do repaint the room.
    const int paints = video->paintCount();
    frame(150);
    frame(200);
    EXPECT_EQ(video->paintCount(), paints + 2);
    EXPECT_EQ(under.paints, 0);

    // Two colours in turn: the second one shows that the corners follow each change and do not
    // keep the background they saw first.
    for (const char* colour : { "#102030", "#503010" }) {
        QMap<QString, WidgetStyleInfo> map = room->keyWidgets();
        map["BgImage"].image = QStringLiteral("ClassRoom {background: %1;}").arg(colour);
        room->slot_changeTheme(map);
        QApplication::processEvents();
        EXPECT_EQ(corner(), QColor(colour));
    }
}

// 30 is the value that opens a page; the others only act on a page that is already open. The
// outbox also shows that 60 is logged without a page, while 100 and 45 leave no line under these
// ids.
TEST_F(ClassRoomSkins, ProgressValuesOtherThanThirtyOpenNoPage)
{
    room->slot_updatingTheme(60);
    room->slot_skinningProgress(60);
    room->slot_updatingTheme(100);
    room->slot_skinningProgress(100);
    room->slot_skinningProgress(45);
    EXPECT_EQ(updatingPage(), nullptr);
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_EQ(outbox("app_theme_slot_updatingTheme"), QStringList { "progress 60" });
    EXPECT_EQ(outbox("app_theme_slot_skinningProgress"), QStringList { "progress 60" });

    room->slot_skinningProgress(30);
    room->slot_skinningProgress(30); // one page of a kind
    EXPECT_EQ(room->findChildren<Skinning*>().size(), 1);
    // The same 60 that opened nothing above now finds a page and moves its bar.
    room->slot_skinningProgress(60);
    EXPECT_EQ(skinningPage()->form()->progressBar->value(), 60);
}

// Follows a pick from the click on a tile through download and unpacked style to the restyled
// room. The expected log lines fix the order of the steps: 30, 60, then 100 on the page.
TEST_F(ClassRoomSkins, APickedDemoSkinDrivesTheSkinningPageAndRestylesTheScreen)
{
    startSchool();
    room->show();

    // The picker as the skin button makes it, with the demo school's categories; page 1 of "经典" comes first.
    QList<ThemeCategory> categories;
    // The categories are taken straight from the service object instead of being fetched, so the
    // test depends on the network only for the previews and the skin itself.
    for (const SkinService::Category& c : skins->categories())
        categories.append({ c.categoryId, QString::fromStdString(c.name), QString::fromStdString(c.enName), {} });
    auto* picker = new ThemeWidget(categories, room.get());
    picker->setGeometry(0, 0, room->width(), room->height());
    picker->show();
    PreThemePushbutton* second = picker->tiles().at(1)->pictureButton();
    // Each tile's preview comes with its own download, in any order.
    PreThemePushbutton* first = picker->tiles().at(0)->pictureButton();
    // click() does nothing on a disabled button, so the wait for the previews is needed before the
    // pick. Both tiles are awaited, since the first one's picture is checked next.
    ASSERT_TRUE(waitUntil([&] { return second->isEnabled() && first->isEnabled(); }));
    EXPECT_EQ(first->imagePath(), ":/new/icon/image/themes/default-theme.png");
    // Read from the catalogue and then pinned, because the paths checked below contain 2001 as
    // plain text.
    const int picked = skins->categories().front().skins.at(1).themeId;
    EXPECT_EQ(picked, 2001);

    second->click();
    // The room's style sheet names the skin's folder once the skin is applied. The checks after it
    // do not wait again, so the page must be closed and the flag cleared by then.
    ASSERT_TRUE(waitUntil([&] { return room->styleSheet().contains("/ThemeItems/2001/"); }));
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_EQ(outbox("app_theme_slot_skinningProgress"), (QStringList { "progress 30", "progress 60" }));
    EXPECT_EQ(outbox("app_theme_skinning_setProgressValue"),
        (QStringList { "ProgressValue: 30", "ProgressValue: 60", "ProgressValue: 100" }));
    EXPECT_FALSE(ThemeManager::getInstance()->m_isSkinning);
    EXPECT_TRUE(form()->pushButtonHelp->styleSheet().contains("/ThemeItems/2001/"));
}

// A cancel must stop the skin under way but must not stick: the manager is the same object for the
// next class, and a cancel left standing there would swallow that class's skin too.
TEST_F(ClassRoomSkins, CancelledClassEntrySkinKeepsTheLookAndTheNextClassStillGetsItsSkin)
{
    startSchool(2101);
    room->show();
    const QString look = room->styleSheet();
    ThemeManager::getInstance()->requestForceTheme();
    ASSERT_TRUE(waitUntil([&] { return updatingPage() != nullptr; }));
    // The page is hidden at once but still exists, which is why the next line can ask it directly.
    updatingPage()->form()->btnCancle->click();
    EXPECT_TRUE(updatingPage()->isHidden());
    // Waits until the manager itself reports that it dropped the skin. Comparing the look right
    // after the click would prove nothing, as the download might simply not have finished yet. The
    // log is flushed in each round so that a new line can be seen.
    ASSERT_TRUE(waitUntil([] {
        CLocalLog::ShareInstance()->flush();
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == "app_theme_themeManager_setThemeStyle" && e.message == "cancle update theme")
                return true;
        return false;
    }));
    EXPECT_EQ(room->styleSheet(), look);

    // The next class: a new screen, the forced skin again.
    room.reset();
    room = std::make_unique<ClassRoom>();
    room->resize(1149, 560);
    room->show();
    // Removes the id kept on disk, so the second request starts without it and has to get the skin
    // from the service.
    QFile::remove(cachePath + "/forceThemeId.txt");
    ThemeManager::getInstance()->requestForceTheme();
    EXPECT_TRUE(waitUntil([&] { return room->styleSheet().contains("/ThemeItems/2101/"); }));
    EXPECT_EQ(updatingPage(), nullptr);
}

// Plays both kinds of page in turn, since a retry has to bring back the kind that was open before
// the error: the updating page for a forced skin, the skinning page for a picked one.
TEST_F(ClassRoomSkins, LoadErrorRetryBringsTheClassEntryPageBackAndAsksAgain)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply slow;
    slow.delayMs = 60000; // the repeated request stays open until the end of the test
    server.setReply("GET", "*", slow);
    const QString path = home.path() + "/config.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(R"({"service": {"theme": "%1/"}})").arg(QString::fromStdString(server.baseUrl())).toUtf8());
    file.close();
    CConfigJson::setConfigPathForTest(path);
    CConfigJson::PureInstance();
    ThemeManager::getInstance()->setClassInfo("c1", "u1", "Bearer x");

    room->show();
    room->slot_updatingTheme(30);
    answerBoxWith(QStringLiteral("重试"));
    // Called directly, without a real failed download. It returns after the armed timer has
    // pressed the button, so the page can be checked at once, while the repeated request goes out
    // later and needs a wait.
    room->slot_themeLoadError(2101);
    ASSERT_NE(updatingPage(), nullptr);
    EXPECT_TRUE(updatingPage()->isVisible());
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_TRUE(waitUntil([&] {
        for (const LocalServer::Request& r : server.requests())
            if (r.path.find("/theme/v2/2101/pcapp") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_EQ(outbox("app_theme_slot_themeLoadError"),
        (QStringList { "themeId: 2101", "close updatingTheme UI", "click retry btn", "show updatingTheme UI" }));

    // A picked skin's page comes back as the picked skin's page.
    ThemeManager::getInstance()->terminateDownloadThread();
    room->slot_setForceTheme();
    room->slot_skinningProgress(30);
    answerBoxWith(QStringLiteral("重试"));
    room->slot_themeLoadError(2101);
    EXPECT_EQ(updatingPage(), nullptr);
    ASSERT_NE(skinningPage(), nullptr);
    EXPECT_TRUE(skinningPage()->isVisible());
    // The server is a local of this test and is destroyed before TearDown runs, so the second open
    // request has to be ended here.
    ThemeManager::getInstance()->terminateDownloadThread();
}

// Two images failing in one request must lead to one box, not two. The first box is answered with
// a retry, which fails the same way, and the second with cancel, so exactly two boxes are expected
// in all.
TEST_F(ClassRoomSkins, APickedSkinWhoseImagesFailShowsOneBoxPerRequestAndCancelFreesTheClassroom)
{
    // A skin of two images that the image host refuses.
    LocalServer server;
    ASSERT_TRUE(server.start());
    const std::string base = server.baseUrl();
    LocalServer::Reply items;
    // Each raw string stops just after an opening quote, so the server's address lands inside the
    // JSON value and the image addresses point back to this server.
    items.body = R"({"data": [{"type": "img", "skey": "BgImage", "value": ")" + base
        + R"(/img/bg.png"}, {"type": "img", "skey": "helpBtnNormal", "value": ")" + base
        + R"(/img/help.png"}, {"type": "color", "skey": "EmptyBgColor", "value": "#33000000"}]})";
    // This path gets the skin's list; other GETs, the two images among them, get the 404 set
    // below.
    server.setReply("GET", "/rest/classroomgw/api/noncore/class/c1/student/u1/theme/v2/2301/pcapp", items);
    LocalServer::Reply missing;
    missing.status = 404;
    server.setReply("GET", "*", missing);
    const QString path = home.path() + "/config.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"service": {"theme": "%1/"}})").arg(QString::fromStdString(base)).toUtf8());
    file.close();
    CConfigJson::setConfigPathForTest(path);
    CConfigJson::PureInstance();
    QDir().mkpath(cachePath);
    ThemeManager* service = ThemeManager::getInstance();
    service->setClassInfo("c1", "u1", "Bearer x");

    // Every box that opens is counted. The first is answered "重试" once both images of its request have
    // failed (so the second failure meets the open box), with the skinning page back under it; any other "取消".
    QList<QPointer<DialogMessageBox>> boxes;
    bool skinningBackOnRetry = false;
    const auto imageErrors = [] { return outbox("app_theme_themeManager_slot_downloadResourceImageError").size(); };
    QTimer answerer;
    // Runs every 10 ms, also inside the event loop of an open box, which is the only way to answer
    // it while the code that opened it is waiting.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<DialogMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!boxes.contains(box))
            boxes.append(box);
        const bool first = boxes.indexOf(box) == 0;
        if (first && imageErrors() < 2)
            return;
        const QString text = first ? QStringLiteral("重试") : QStringLiteral("取消");
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == text)
                button->click();
        // Read straight after the click, so the skinning page must already be back when the click
        // returns.
        if (first)
            skinningBackOnRetry = skinningPage() && skinningPage()->isVisible() && !updatingPage();
    });
    answerer.start(10);

    room->show();
    // Stands in for the picker: the flag and the request are set by hand. The check below does not
    // wait, so the page must open within the request call itself.
    service->m_isSkinning = true;
    service->slot_themeInfoListRequest(2301);
    ASSERT_NE(skinningPage(), nullptr);
    // Both requests fail with both images: one box each.
    ASSERT_TRUE(waitUntil([&] { return boxes.size() >= 2 && !QApplication::activeModalWidget(); }));
    // The condition never holds, so this is a plain pause of 300 ms that keeps events running. A
    // third box would turn up in this time.
    signallingtest::waitUntil([] { return false; }, 300); // late errors of the second request
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(skinningBackOnRetry);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The classroom is free: no page over it, the leave button on top where it is.
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_EQ(updatingPage(), nullptr);
    QWidget* leave = form()->btnLeaveRoom;
    ASSERT_TRUE(leave->isVisible());
    // childAt gives the topmost child at a point, so a page left lying over the room would be
    // returned here instead of the button.
    EXPECT_EQ(room->childAt(leave->mapTo(room.get(), leave->rect().center())), leave);
    EXPECT_EQ(outbox("app_theme_slot_themeLoadError"),
        (QStringList { "themeId: 2301", "close skinning UI", "click retry btn", "show skinning UI", "themeId: 2301",
            "close skinning UI", "click cancle btn" }));
}

// Cancelling throws away what was downloaded so far. The half-written file is put there by hand,
// under the folder of the same id 2201 that the error then names.
TEST_F(ClassRoomSkins, LoadErrorCancelEmptiesTheSkinsFolderAndKeepsTheLook)
{
    const QString folder = cachePath + "/ThemeItems/2201";
    QDir().mkpath(folder);
    QFile part(folder + "/tmp_bg.png");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("partial");
    // Closed before the folder is emptied, since some systems refuse to delete a file that is
    // still open.
    part.close();
    room->slot_skinningProgress(30);
    const QString look = room->styleSheet();
    answerBoxWith(QStringLiteral("取消"));
    room->slot_themeLoadError(2201);
    EXPECT_EQ(skinningPage(), nullptr);
    EXPECT_EQ(updatingPage(), nullptr);
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(room->styleSheet(), look);
    EXPECT_TRUE(outbox("app_theme_slot_themeLoadError").contains("click cancle btn"));
}

// The box runs its own event loop inside the slot, so the room can be destroyed while its slot is
// still on the stack. After the box ends, the slot must return without touching the room again.
TEST_F(ClassRoomSkins, TheScreenDeletedWhileTheErrorBoxIsOpen)
{
    QPointer<ClassRoom> screen = room.get();
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
        if (QApplication::activeModalWidget()) {
            room.reset();
            poll->deleteLater();
        }
    });
    poll->start(5);
    // Called through the QPointer, because the room member is reset while this call is running.
    // The QPointer then tells that the screen is really gone.
    screen->slot_themeLoadError(2001);
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Pictures of the picker with the demo school's catalogue, the pages, the notice and the classroom in a demo
// skin and in the built-in look, for a visual check: runs only when LUMO_SHOTS_DIR names a folder.
TEST_F(ClassRoomSkins, SkinScreenshots)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    QDir().mkpath(folder);
    // The labels are partly Chinese, so a font with those characters is set, and the room is made
    // anew below so that it starts with this font.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    startSchool();
    room = std::make_unique<ClassRoom>();
    room->resize(1149, 560);
    form()->labelClass->setText(QStringLiteral("Animals on the Farm"));
    form()->labelLevel->setText(QStringLiteral("Level 2"));
    form()->labelUnit->setText(QStringLiteral("Unit 5"));
    room->show();
    // Runs events for a fixed time instead of sleeping, so pending layouts and paints are finished
    // before a picture is taken.
    const auto settle = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    const auto shoot = [&](const QString& name) {
        settle(150);
        const QString path = folder + "/" + name + ".png";
        ASSERT_TRUE(room->grab().save(path)) << path.toStdString();
    };

    QList<ThemeCategory> categories;
    // Goes through the service's JSON, unlike the test of the picked skin, because the list then
    // carries picture addresses with the real port, which the download below needs.
    ParseJson::parseThemeCategoryFromJson(
        QByteArray::fromStdString(skins->categoryListJson("http://127.0.0.1:" + std::to_string(port))), categories);
    ThemeManager::getInstance()->DownloadThemeCategoryImg(categories);
    // Waits for one file per category, three in all, so that the pictures are on disk before the
    // picker is built.
    ASSERT_TRUE(waitUntil([&] { return QDir(cachePath + "/ThemeCategoryImg").entryList(QDir::Files).size() == 3; }));
    auto* picker = new ThemeWidget(categories, room.get());
    picker->setGeometry(0, 0, room->width(), room->height());
    picker->show();
    // True once the first count tiles have their previews. The count must not exceed the number of
    // tiles, as at() does not accept an index past the end.
    const auto pageReady = [&](int count) {
        return waitUntil([&] {
            for (int i = 0; i < count; ++i)
                if (!picker->tiles().at(i)->pictureButton()->isEnabled())
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(pageReady(1));
    shoot("SkinPicker-classic");
    picker->categoryTabs().at(1)->iconButton()->click();
    ASSERT_TRUE(pageReady(8));
    picker->tiles().at(2)->pictureButton()->setBtnCheckedColor(true);
    picker->tiles().at(2)->setCheckedLabelVisible(true);
    // No real mouse takes part, so the hover look of the sixth tile is brought about by sending
    // the event, and taken back with a Leave before the page is turned.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(picker->tiles().at(5)->pictureButton(), &enter);
    shoot("SkinPicker-nature-page1");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picker->tiles().at(5)->pictureButton(), &leave);
    picker->nextPageButton()->click();
    // The page number is awaited first, so that the previews checked next are those of the second
    // page.
    ASSERT_TRUE(waitUntil([&] { return picker->currentPage() == 2; }));
    ASSERT_TRUE(pageReady(3));
    shoot("SkinPicker-nature-page2");
    picker->hide();

    room->slot_updatingTheme(30);
    room->slot_updatingTheme(60);
    shoot("SkinUpdatingPage");
    room->slot_setForceTheme();
    room->slot_skinningProgress(30);
    shoot("SkinSkinningPage");
    room->slot_setForceTheme();

    room->slot_defaultTheme();
    // A start 60 seconds ago and an end 30 minutes ahead put the present inside the class, where
    // the skin button brings the notice and not the picker.
    room->classInfo().startTime = QDateTime::currentDateTime().addSecs(-60);
    room->classInfo().endTime = QDateTime::currentDateTime().addSecs(1800);
    ClassRoomClock::reset();
    room->slot_btnTheme_clicked(); // in class: the notice
    shoot("SkinNotice");
    shoot("ClassRoom-built-in-look");

    ThemeManager::getInstance()->slot_themeInfoListRequest(2001);
    ASSERT_TRUE(waitUntil([&] { return room->styleSheet().contains("/ThemeItems/2001/"); }));
    // The notice opened above would otherwise lie over the pictures of the skins.
    room->forbidTheme()->hide();
    shoot("ClassRoom-skin-2001");
    // Applied straight over skin 2001, so this picture also shows whether anything of the previous
    // skin is left behind.
    ThemeManager::getInstance()->slot_themeInfoListRequest(2201);
    ASSERT_TRUE(waitUntil([&] { return room->styleSheet().contains("/ThemeItems/2201/"); }));
    shoot("ClassRoom-skin-2201");
}
