/*
 * Tests the class list screen from its page layout down to the teacher photos on the cards. Lists
 * reach the screen directly through initEmergencyClassWidget or as signal_MvpClassList of the
 * shared MvpEntry, and the tests then read the pages, cards and buttons that were built. The
 * fixtures point the global cachePath at a temporary folder before a screen is made, because
 * making one empties the photo folder below that path. The photo tests add a local HTTP server and
 * look at files, cards and the reports in the analytics outbox.
 */
#include "AnalyticsOutbox.h"
#include "DownloadTeacherPhotoThread.h"
#include "MVPClassWidget.h"
#include "MvpEntry.h"
#include "MvpTestEnv.h"
#include "SchedulePage.h"
#include "SignalCount.h"
#include "ThemeManager.h"
#include "Ui_MVPClassWidget.h"
#include "Ui_SchedulePage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using mvptest::waitUntil;

namespace {

// Apart from id and status the classes are all alike. The markup in the teacher's name is there to
// show whether a card treats the name as plain text.
MvpClassInfo classOf(const QString& id, const QString& status = QStringLiteral("NOT_STARTED"))
{
    MvpClassInfo info;
    info.classId = id;
    info.status = status;
    info.lessonNumber = QStringLiteral("Lesson 3");
    info.unitNumber = QStringLiteral("Unit 2");
    info.teacherName = QStringLiteral("<b>Ms Lin</b>");
    info.scheduledDateTime = QDateTime(QDate(2026, 12, 26), QTime(18, 5), Qt::LocalTime);
    return info;
}

QList<MvpClassInfo> classes(int n)
{
    QList<MvpClassInfo> list;
    // The ids count up from 100, so classes(3) gives 100, 101 and 102.
    for (int i = 0; i < n; ++i)
        list.append(classOf(QString::number(100 + i)));
    return list;
}

class ClassListScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousCache = cachePath;
        cachePath = dir.path();
    }
    void TearDown() override
    {
        // The screen goes first and queued events run next, while cachePath still names this
        // test's folder.
        screen.reset();
        QApplication::processEvents();
        cachePath = previousCache;
        // The clock is set through a static function and would carry over into the next test,
        // where the local variable it reads no longer exists.
        MVPClassWidget::setRefreshClockForTest(nullptr);
    }
    // The new screen is built before the assignment destroys the old one, so pointers taken from
    // an earlier screen are invalid after this call. Showing it and running the events lets the
    // resize take effect before a test looks at the layout. The default width gives three cards a
    // page.
    MVPClassWidget* make(int width = 1161)
    {
        screen = std::make_unique<MVPClassWidget>();
        screen->resize(width, 590);
        screen->show();
        QApplication::processEvents();
        return screen.get();
    }
    int pageSize(int page) const
    {
        // findChildren searches the whole subtree, so cards inside nested containers of the page
        // count too.
        return screen->form()->stackedWidget->widget(page)->findChildren<SchedulePage*>().size();
    }
    int currentPage() const { return screen->form()->stackedWidget->currentIndex(); }
    // isHidden() asks for the button's own state; isVisible() would also be false whenever a
    // parent is not shown.
    bool preShown() const { return !screen->prePageButton()->isHidden() && screen->prePageButton()->isEnabled(); }
    bool nextShown() const { return !screen->nextPageButton()->isHidden() && screen->nextPageButton()->isEnabled(); }

    QTemporaryDir dir;
    QString previousCache;
    std::unique_ptr<MVPClassWidget> screen;
};

TEST_F(ClassListScreen, CardsPerPageFollowTheWidth)
{
    // Both sides of each threshold: two cards need a width of 760, three need 1060, and more width
    // brings no fourth.
    const std::pair<int, int> table[] = { { 759, 1 }, { 760, 2 }, { 1059, 2 }, { 1060, 3 }, { 2000, 3 } };
    for (auto [width, perPage] : table) {
        make(width)->initEmergencyClassWidget(classes(7));
        EXPECT_EQ(screen->cardsPerPage(), perPage) << width;
        // The page count is rounded up: seven cards at two a page give (7 + 1) / 2 = 4 pages, at
        // three a page (7 + 2) / 3 = 3.
        EXPECT_EQ(screen->form()->stackedWidget->count(), (7 + perPage - 1) / perPage) << width;
    }
}

TEST_F(ClassListScreen, PagesAndTheirButtons)
{
    make(1161)->initEmergencyClassWidget(classes(7));
    ASSERT_EQ(screen->form()->stackedWidget->count(), 3);
    EXPECT_EQ(pageSize(0), 3);
    EXPECT_EQ(pageSize(1), 3);
    EXPECT_EQ(pageSize(2), 1);
    EXPECT_EQ(currentPage(), 0);
    EXPECT_FALSE(preShown());
    EXPECT_TRUE(nextShown());

    // Forward to the end and back again; past either end nothing moves.
    struct Step
    {
        QPushButton* button;
        int page;
        bool pre, next;
    };
    // Each row holds the button to press and the page and button states expected afterwards. The
    // third and the last row press once more at an end, where the page has to stay as it is.
    const Step steps[] = {
        { screen->nextPageButton(), 1, true, true },
        { screen->nextPageButton(), 2, true, false },
        { screen->nextPageButton(), 2, true, false },
        { screen->prePageButton(), 1, true, true },
        { screen->prePageButton(), 0, false, true },
        { screen->prePageButton(), 0, false, true },
    };
    int n = 0;
    for (const Step& step : steps) {
        // Invoked directly: a hidden, disabled button does not click.
        QMetaObject::invokeMethod(step.button, "clicked", Q_ARG(bool, false));
        EXPECT_EQ(currentPage(), step.page) << n;
        EXPECT_EQ(preShown(), step.pre) << n;
        EXPECT_EQ(nextShown(), step.next) << n;
        ++n;
    }

    // Two cards fit on one page, so neither direction is offered.
    make(1161)->initEmergencyClassWidget(classes(2));
    EXPECT_EQ(screen->form()->stackedWidget->count(), 1);
    EXPECT_FALSE(preShown());
    EXPECT_FALSE(nextShown());

    // At width 700 each card has a page of its own.
    make(700)->initEmergencyClassWidget(classes(3));
    EXPECT_EQ(screen->form()->stackedWidget->count(), 3);
    EXPECT_TRUE(nextShown());
}

TEST_F(ClassListScreen, AResizeRebuildsThePagesOnlyWhenTheCountPerPageChanges)
{
    make(1161)->initEmergencyClassWidget(classes(7));
    screen->nextPageButton()->click();
    ASSERT_EQ(currentPage(), 1);
    // A width of 1500 still means three cards a page, so the pages and the current one stay. At
    // 900 it is two a page: seven cards now take four pages, and the screen goes back to the
    // first.
    screen->resize(1500, 590);
    QApplication::processEvents();
    EXPECT_EQ(currentPage(), 1);
    EXPECT_EQ(screen->form()->stackedWidget->count(), 3);
    screen->resize(900, 590);
    QApplication::processEvents();
    EXPECT_EQ(screen->cardsPerPage(), 2);
    EXPECT_EQ(screen->form()->stackedWidget->count(), 4);
    EXPECT_EQ(currentPage(), 0);
    EXPECT_FALSE(preShown());
    // The cards moved to the new pages: the first page shows the first two.
    EXPECT_EQ(pageSize(0), 2);
    EXPECT_TRUE(screen->cards()[0]->isVisible());
    EXPECT_TRUE(screen->cards()[1]->isVisible());
    EXPECT_EQ(pageSize(3), 1);
}

TEST_F(ClassListScreen, ListsFromTheServiceReplaceFailOrEmptyTheScreen)
{
    make();
    MvpEntry* entry = MvpEntry::shared();
    emit entry->signal_MvpClassList(true, classes(4));
    // Waiting instead of checking at once keeps the test valid also when the signal reaches the
    // screen through the event loop.
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 4; }));
    // A QPointer turns null when its object is destroyed, which shows further down that the old
    // card was deleted and not merely dropped from the list.
    QPointer<SchedulePage> first = screen->cards().first();

    // A failed list changes nothing.
    emit entry->signal_MvpClassList(false, {});
    // There is no change to wait for, so the events are run once to let a queued delivery take
    // effect before the checks.
    QApplication::processEvents();
    EXPECT_EQ(screen->cards().size(), 4);
    EXPECT_FALSE(screen->noClassPanel());

    // A second list replaces the cards.
    emit entry->signal_MvpClassList(true, classes(2));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2; }));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(screen->form()->stackedWidget->count(), 1);

    // A failed list on a screen without cards says so; refresh is the way on.
    make();
    emit entry->signal_MvpClassList(false, {});
    ASSERT_TRUE(waitUntil([&] { return screen->noClassPanel() != nullptr; }));
    EXPECT_EQ(screen->noClassPanel()->objectName(), QStringLiteral("classListFailedWidget"));
    auto* failedLine = screen->noClassPanel()->findChild<QLabel*>(QStringLiteral("label_noClassText"));
    ASSERT_TRUE(failedLine);
    EXPECT_EQ(failedLine->text(), QStringLiteral("课程加载失败，请点击刷新重试"));
    EXPECT_TRUE(failedLine->isVisible());
    // With LUMO_SHOTS_DIR set, a picture of the failed state is written to that folder. The
    // outcome of the test does not depend on it.
    if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
        screen->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/mvp_class_list_failed.png");
    emit entry->signal_MvpClassList(true, classes(1));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 1; }));
    EXPECT_FALSE(screen->noClassPanel());

    make();
    // An empty list that succeeded uses the same panel as a failed one, but with its own text.
    emit entry->signal_MvpClassList(true, {});
    ASSERT_TRUE(waitUntil([&] { return screen->noClassPanel() != nullptr; }));
    EXPECT_TRUE(screen->cards().isEmpty());
    // The panel leaves the top 88 pixels free and fills the rest of the 1161 by 590 that make()
    // sets, which is 502 in height.
    EXPECT_EQ(screen->noClassPanel()->geometry(), QRect(0, 88, 1161, 590 - 88));
    auto* line = screen->noClassPanel()->findChild<QLabel*>(QStringLiteral("label_noClassText"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("快让爸爸妈妈帮忙约课吧～"));
    EXPECT_TRUE(line->isVisible());
}

TEST_F(ClassListScreen, CardsShowTheClassByItsState)
{
    // The status is matched with its case: the lower-case "finished" of the third class does not
    // count as finished, and its card gets the text of a class that has not started.
    QList<MvpClassInfo> list { classOf("1", "STARTED"), classOf("2", "FINISHED"), classOf("3", "finished") };
    make()->initEmergencyClassWidget(list);
    ASSERT_EQ(screen->cards().size(), 3);
    Ui_SchedulePage* started = screen->cards()[0]->form();
    EXPECT_EQ(started->label_className->text(), QStringLiteral("Lesson 3 Unit 2"));
    EXPECT_EQ(started->label_classTime->text(), QStringLiteral("18:05"));
    // As plain text, markup in a teacher's name is displayed literally instead of changing the
    // label.
    EXPECT_EQ(started->label_teacherName->textFormat(), Qt::PlainText);
    EXPECT_TRUE(started->button->isEnabled());
    EXPECT_TRUE(started->button->text().isEmpty());
    EXPECT_TRUE(started->button->styleSheet().contains("btn_enterClassroom_normal.png"));
    EXPECT_TRUE(started->button->graphicsEffect());

    QStringList entered;
    QObject::connect(screen.get(), &MVPClassWidget::signal_enterClassRoom, [&](const QString& id) { entered << id; });
    // Both clicks pass the class id on, as this signal has no limit on repeats. The two entries
    // are also the count that clicks on the disabled buttons below must not raise.
    started->button->click();
    started->button->click();
    EXPECT_EQ(entered, QStringList({ "1", "1" }));

    const std::pair<int, const char*> disabled[] = { { 1, "已下课" }, { 2, "未开始" } };
    for (auto [index, text] : disabled) {
        CustomPopWindowBtn* button = screen->cards()[index]->form()->button;
        EXPECT_FALSE(button->isEnabled()) << index;
        EXPECT_EQ(button->text(), QString::fromUtf8(text)) << index;
        EXPECT_TRUE(button->styleSheet().contains("btn_disable")) << index;
        button->click();
    }
    EXPECT_EQ(entered.size(), 2);
}

TEST_F(ClassListScreen, RefreshPassesAtMostOnceInThreeSecondsAcrossScreens)
{
    // The clock is in milliseconds and moves only when the test moves it, so nothing has to wait.
    // The presses come at 0, 2500 and 3000 ms. The second is dropped and does not restart the
    // three seconds, otherwise the third would be only 500 ms into a new span.
    qint64 now = 1'000'000;
    MVPClassWidget::setRefreshClockForTest([&] { return now; });
    make();
    Count refreshes(screen.get(), &MVPClassWidget::signal_refreshBtn);
    screen->form()->pushButton_refresh->click();
    now += 2500;
    screen->form()->pushButton_refresh->click();
    EXPECT_EQ(refreshes.count(), 1);
    now += 500; // 3 s after the first passed-on press
    screen->form()->pushButton_refresh->click();
    EXPECT_EQ(refreshes.count(), 2);

    // The limit is not kept per screen: 2500 ms after the last press that passed on the old
    // screen, a press on the new one is still dropped, and 500 ms later it passes.
    make();
    Count onNewScreen(screen.get(), &MVPClassWidget::signal_refreshBtn);
    now += 2500;
    screen->form()->pushButton_refresh->click();
    EXPECT_EQ(onNewScreen.count(), 0);
    now += 500;
    screen->form()->pushButton_refresh->click();
    EXPECT_EQ(onNewScreen.count(), 1);
}

TEST_F(ClassListScreen, BackLeavesAsASignal)
{
    make();
    Count back(screen.get(), &MVPClassWidget::signal_MVPClassBackBtnClicked);
    screen->form()->pushButton_back->click();
    EXPECT_EQ(back.count(), 1);
}

TEST_F(ClassListScreen, ANewScreenEmptiesThePhotoFolderWithoutFollowingLinks)
{
    // Stands for files elsewhere on the disk. The photo folder gets a link to this directory, and
    // the file in it has to survive the emptying.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile kept(outside.path() + "/keep");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString folder = cachePath + "/MVPTeacherPhoto";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub/.deep"));
    // A plain file, a hidden one and one inside a hidden subfolder; a listing without QDir::Hidden
    // would miss the last two.
    for (const QString& name : { QStringLiteral("/101"), QStringLiteral("/.hidden"), QStringLiteral("/sub/.deep/x") }) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/sub/link"));
    // A link back to the folder itself would never end if followed.
    ASSERT_TRUE(QFile::link(folder, folder + "/loop"));

    make();
    // The folder itself stays and only its content goes. The flags below make the listing include
    // hidden entries and broken links, so leftovers of either kind would be noticed.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep"));

    screen.reset();
    // An empty path means the current directory to QDir. So an empty folder name has to be
    // refused, and a screen made without a cache path must not create a photo folder where the
    // program runs.
    cachePath.clear();
    make();
    EXPECT_FALSE(screen->removeFolderContent(QString()));
    EXPECT_FALSE(QDir(QDir::currentPath() + "/MVPTeacherPhoto").exists());
}

// Photos against a local server.
class TeacherPhotos : public ClassListScreen
{
protected:
    void SetUp() override
    {
        // The base has to come first because it sets cachePath. The photo folder is made here for
        // the tests that start a download without making a screen.
        ClassListScreen::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(QDir().mkpath(cachePath + "/MVPTeacherPhoto"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        LocalServer::Reply reply;
        reply.body = png.toStdString();
        server.setReply("GET", "/photo.png", reply);
        // The same picture, but 300 ms late, which leaves time to destroy the card while its reply
        // is pending.
        reply.delayMs = 300;
        server.setReply("GET", "/slow.png", reply);
    }
    MvpClassInfo withPhoto(const QString& id, const std::string& path)
    {
        MvpClassInfo info = classOf(id);
        info.teacherAvatar = QString::fromStdString(server.baseUrl() + path);
        return info;
    }
    QString photo(const QString& name) const { return cachePath + "/MVPTeacherPhoto/" + name; }

    LocalServer server;
};

TEST_F(TeacherPhotos, APhotoBecomesAFileNamedByTheClassAndShowsInTheCard)
{
    make()->initEmergencyClassWidget(
        { withPhoto("201", "/photo.png"), withPhoto("202", "/photo.png"), withPhoto("203", "/missing.png") });
    ASSERT_TRUE(waitUntil([&] {
        // The request count is part of the condition so that the failing photo has been asked for
        // too before its files are looked for.
        return !screen->cards()[0]->form()->teacherPhoto->photo().isNull()
            && !screen->cards()[1]->form()->teacherPhoto->photo().isNull() && server.requests().size() == 3;
    }));
    EXPECT_TRUE(QFile::exists(photo("201")));
    EXPECT_TRUE(QFile::exists(photo("202")));
    // PNG keeps colours exactly, so a pixel from the middle of the 8 by 8 picture can be compared
    // without a tolerance.
    EXPECT_EQ(screen->cards()[0]->form()->teacherPhoto->photo().toImage().pixelColor(4, 4), QColor(Qt::red));
    // The 404 leaves neither its file nor a temporary one.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(photo("tmp_203")); }));
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(photo("203")));
    EXPECT_TRUE(screen->cards()[2]->form()->teacherPhoto->photo().isNull());
}

TEST_F(TeacherPhotos, ACardGoneBeforeItsPhotoIsNoCrash)
{
    make()->initEmergencyClassWidget({ withPhoto("301", "/slow.png") });
    // The request has to reach the server before the screen goes, or there would be no download
    // under way to outlive the card.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    screen.reset();
    // The file appears although the card is gone, so the download does not depend on it. The
    // events run afterwards let a late delivery happen inside this test.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(photo("301")); }));
    QApplication::processEvents();
}

TEST_F(TeacherPhotos, FailedStartsAreReportedByWhatFailed)
{
    const QString folder = cachePath + "/MVPTeacherPhoto";
    ASSERT_TRUE(QDir().mkpath(folder + "/tmp_502")); // the temporary file cannot be opened
    // The outbox may already hold entries of earlier tests, so only those from this index on are
    // searched.
    const int start = readAnalyticsOutbox().size();
    // Reads the outbox anew on each turn, because the report may be written only after the
    // download call has returned. Event and message both have to match exactly.
    const auto reported = [&](const QString& event, const QString& message) {
        return waitUntil([&] {
            for (const OutboxEvent& e : readAnalyticsOutbox().mid(start))
                if (e.event == event && e.message == message)
                    return true;
            return false;
        });
    };
    // Passing both values to one arg() call fills them in a single pass, so a percent sign in the
    // folder's path is not taken for a place marker. For "502" the paths end in /tmp_502 and /502.
    const auto paths = [&](const QString& name) {
        return QStringLiteral("tmpFileName: %1/tmp_%2, finalFileName: %1/%2").arg(folder, name);
    };
    const QString photoUrl = QString::fromStdString(server.baseUrl() + "/photo.png");
    // errors is the expected number of signal_downloadError: one for a URL that is not a web
    // address, none when the file cannot be set up. With the name "../504" no path is formed at
    // all, so both are empty in the message.
    const struct
    {
        QString url, name, event, message;
        int errors;
    } cases[] = {
        // Not a web address: failed as its request would be, without sending one.
        { "file:///etc/hostname", "501", "app_MVP_SchedulePage_downloadImageReplyFinished",
            QStringLiteral("filePath: %1/501, error:%2, httpCode:0")
                .arg(folder)
                .arg(QNetworkReply::ProtocolUnknownError),
            1 },
        { "", "503", "app_MVP_SchedulePage_downloadImageReplyFinished",
            QStringLiteral("filePath: %1/503, error:%2, httpCode:0")
                .arg(folder)
                .arg(QNetworkReply::ProtocolUnknownError),
            1 },
        { photoUrl, "502", "app_MVP_SchedulePage_downloadImageFromURL_fileNotOpen", paths("502"), 0 },
        { photoUrl, "../504", "app_MVP_SchedulePage_downloadImageFromURL_fileNotOpen",
            "tmpFileName: , finalFileName: ", 0 },
    };
    for (const auto& c : cases) {
        // A new object and counter for each case keep the errors from adding up.
        DownloadTeacherPhotoThread download;
        Count errors(&download, &DownloadTeacherPhotoThread::signal_downloadError);
        download.downloadImageFromURL(c.url, c.name, "MVPTeacherPhoto");
        EXPECT_TRUE(reported(c.event, c.message)) << c.name.toStdString();
        EXPECT_EQ(errors.count(), c.errors) << c.name.toStdString();
    }
    // No case gets as far as a request. QDir::Files leaves out the directory tmp_502 made above,
    // so the list is empty unless a download left a file.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    // A file that could not be opened must not be reported as one that could not be written as
    // well.
    for (const OutboxEvent& e : readAnalyticsOutbox().mid(start))
        EXPECT_NE(e.event, "app_MVP_SchedulePage_downloadImageFromURL_fileNotWritable") << e.message.toStdString();
}

TEST_F(TeacherPhotos, OnlyWebAddressesAndSafeNamesAreFetched)
{
    // Each row has one reason to be refused: a scheme that is not a web one, a name that climbs
    // out of the folder, and a name with the prefix of temporary files, which would collide with
    // the download of "403".
    const std::pair<QString, QString> refused[] = {
        { "file:///etc/hostname", "401" },
        { QString::fromStdString(server.baseUrl() + "/photo.png"), "../402" },
        { QString::fromStdString(server.baseUrl() + "/photo.png"), "tmp_403" },
    };
    for (const auto& [url, name] : refused) {
        DownloadTeacherPhotoThread download;
        Count errors(&download, &DownloadTeacherPhotoThread::signal_downloadError);
        Count done(&download, &DownloadTeacherPhotoThread::signal_downloadReplyFinished);
        download.downloadImageFromURL(url, name, "MVPTeacherPhoto");
        EXPECT_EQ(done.count(), 0) << name.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(QDir(cachePath + "/MVPTeacherPhoto").isEmpty());
    // "../402" taken literally would land here, one level above the photo folder.
    EXPECT_FALSE(QFile::exists(cachePath + "/402"));

    // Without a cache path there is no place for the file, so even a good address and name must
    // not lead to a request.
    cachePath.clear();
    DownloadTeacherPhotoThread download;
    download.downloadImageFromURL(QString::fromStdString(server.baseUrl() + "/photo.png"), "404", "MVPTeacherPhoto");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
