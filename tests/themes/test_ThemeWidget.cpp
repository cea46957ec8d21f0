// The skin picker, its tabs, tiles and page numbers, offscreen, against a local skin service that answers
// nothing: pages and previews are handed to the picker as the service would.
#include "PageNavigation.h"
#include "PreThemePushbutton.h"
#include "PreThemeWidget.h"
#include "ResourceNames.h"
#include "ThemeCategoryWidget.h"
#include "ThemeTestEnv.h"
#include "ThemeWidget.h"
#include "Ui_ThemeWidget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <thread>

using namespace themetest;

namespace {

// Holds a picker inside a screen-sized parent and plays the service's part by calling the picker's
// slots directly. Requests the picker sends out are read back from the local server's log.
class ThemeWidgetTest : public ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        // Ids 7 and 8 turn up again in request paths and preview paths. The order matters, since
        // the picker asks for the first category by itself when it is built.
        categories = { { 7, QStringLiteral("经典"), QStringLiteral("Classic"), {} },
            { 8, QStringLiteral("自然"), QStringLiteral("Nature"), {} } };
    }
    void TearDown() override
    {
        // The picker goes first because screen is its parent. Destroying screen first would delete
        // the picker too, and its unique_ptr would then delete it again.
        picker.reset();
        screen.reset();
        ThemeTest::TearDown();
    }

    // A test that already has a picker must reset it before calling this again: assigning a new
    // screen destroys the old one together with its children.
    void makePicker()
    {
        // As the classroom holds it: a child over the whole screen.
        screen = std::make_unique<QWidget>();
        screen->resize(813, 596);
        picker = std::make_unique<ThemeWidget>(categories, screen.get());
        picker->setGeometry(0, 0, 813, 596);
        screen->show();
        // Lets the pending show and layout events run, so that sizes and visibility are real when
        // the test reads them.
        QApplication::processEvents();
    }

    // A page of count skins with ids base, base + 1, ...
    static ThemeCategoryList page(int count, int curPage, int totalPage, int base = 100)
    {
        // Ids count up from base, so tile 3 of page(8, 1, 2) holds skin 103. The page numbers are
        // stored as given and need not fit the count.
        ThemeCategoryList list;
        for (int i = 0; i < count; ++i)
            list.themes.append({ QStringLiteral("Skin %1").arg(base + i), QStringLiteral("皮肤"), {}, base + i, 0, 0 });
        list.curPage = curPage;
        list.totalPage = totalPage;
        return list;
    }

    // The service's delivery of a page: its list, then every preview.
    void deliver(int categoryId, const ThemeCategoryList& list)
    {
        // The list must come before the previews: it sets up the tiles, and a preview is accepted
        // only for the category and page being shown.
        picker->slot_loadThemeNum(list.themes.size(), list.curPage, list.totalPage, list, categoryId);
        for (int i = 0; i < list.themes.size(); ++i)
            picker->slot_displayPreTheme(preview(categoryId, list.curPage, i), i, list, categoryId, 0);
    }
    static QString preview(int categoryId, int page, int i)
    {
        // For category 7, page 1, tile 3 this gives "/cache/7/1/3.png". The tests compare the path
        // as text and do not need a picture there.
        return QStringLiteral("/cache/%1/%2/%3.png").arg(categoryId).arg(page).arg(i);
    }

    // The pages the service was asked for, as "category:page".
    QStringList pageRequests(int atLeast)
    {
        // The result of the wait is ignored. After 5 seconds without enough requests the short
        // list is returned, and the caller's comparison fails on it.
        waitUntil([&] { return pageRequestList().size() >= atLeast; }, 5000);
        return pageRequestList();
    }
    QStringList pageRequestList() const
    {
        QStringList list;
        for (const LocalServer::Request& r : m_server.requests()) {
            const QString path = QString::fromStdString(r.path);
            if (!path.contains("/pcapp/theme/v2"))
                continue;
            // Counted from the end, v2 is section -1, theme -2, pcapp -3 and the category id -4,
            // so whatever stands before the id does not matter. A request without a page parameter
            // is listed as "7:".
            const QString category = path.section('/', -4, -4);
            const auto page = r.params.find("page");
            list << category + ":" + QString::fromStdString(page == r.params.end() ? "" : page->second);
        }
        return list;
    }
    int skinRequests(int themeId) const { return requestsTo(skinPath("theme/v2/" + std::to_string(themeId))); }

    PreThemeWidget* tile(int i) const { return picker->tiles().at(i); }

    QList<ThemeCategory> categories;
    std::unique_ptr<QWidget> screen;
    // Declared after screen and therefore destroyed before it, the same order that TearDown uses.
    std::unique_ptr<ThemeWidget> picker;
};

} // namespace

TEST_F(ThemeWidgetTest, GeometryOfThePanelTheTilesAndTheHoveredPicture)
{
    // A tile of 143 x 163 with its 25-pixel names, before any painting.
    PreThemeWidget lone;
    lone.setFixedSize(143, 163);
    // Qt holds back the resize event of a widget that has not been shown, so the test sends one
    // itself to run the tile's layout.
    QResizeEvent resize(QSize(143, 163), QSize());
    QApplication::sendEvent(&lone, &resize);
    PreThemePushbutton* button = lone.pictureButton();
    EXPECT_EQ(button->minimumSize(), QSize(143, 98));
    EXPECT_EQ(button->maximumSize(), QSize(143, 98));
    // The box is the button less 20 pixels each way: 143 x 98 leaves 123 x 78. The largest 4:3
    // picture in it is limited by the height, 78 * 4 / 3 = 104 wide.
    EXPECT_EQ(button->boxWidth(), 123);
    EXPECT_EQ(button->boxHeight(), 78);
    EXPECT_EQ(button->pictureBox(), QSize(104, 78));

    makePicker();
    EXPECT_EQ(picker->form()->PreThemeWidget->size(), QSize(653, 366));
    for (PreThemeWidget* t : picker->tiles())
        EXPECT_EQ(t->size(), QSize(143, 163));
    EXPECT_EQ(picker->form()->btn_close->size(), QSize(48, 48));

    PreThemePushbutton* picture = tile(0)->pictureButton();
    EXPECT_EQ(picture->borderColor(), QColor(Qt::white));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(picture, &enter);
    // Hovering lets the picture use the full height of 98. The width is 98 * 4 / 3 = 130.67, cut
    // to 130.
    EXPECT_EQ(picture->pictureBox(), QSize(130, 98));
    EXPECT_EQ(picture->size(), QSize(130, 98));
    EXPECT_EQ(picture->borderColor(), QColor("#FA6225"));
    QApplication::sendEvent(picture, &enter); // a second enter does not grow it again
    EXPECT_EQ(picture->pictureBox(), QSize(130, 98));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picture, &leave);
    EXPECT_EQ(picture->pictureBox(), QSize(104, 78));
    EXPECT_EQ(picture->borderColor(), QColor(Qt::white));
    // A checked tile changes the colour that a leave restores: green instead of white.
    picture->setBtnCheckedColor(true);
    QApplication::sendEvent(picture, &enter);
    QApplication::sendEvent(picture, &leave);
    EXPECT_EQ(picture->borderColor(), QColor(0, 255, 0));
}

TEST_F(ThemeWidgetTest, PagingButtonsFollowThePageOfTheLastPreview)
{
    makePicker();
    // Before any preview has arrived the two buttons differ: "previous" is hidden, while "next" is
    // visible but disabled.
    EXPECT_TRUE(picker->prePageButton()->isHidden());
    EXPECT_TRUE(picker->nextPageButton()->isVisible());
    EXPECT_FALSE(picker->nextPageButton()->isEnabled());

    const struct
    {
        int cur, total;
        bool pre, next;
    } rows[] = { { 1, 1, false, false }, { 1, 3, false, true }, { 3, 3, true, false }, { 2, 3, true, true } };
    // "Previous" is expected when cur is above 1 and "next" when cur is below total. Page 3 of 3
    // comes before 2 of 3, so a button also has to come back after being hidden.
    for (const auto& row : rows) {
        // Entering the category again for each row lets the pages arrive in any order, without
        // clicking through them.
        picker->slot_btnCategory(7);
        deliver(7, page(2, row.cur, row.total));
        const QString what = QStringLiteral("%1 of %2").arg(row.cur).arg(row.total);
        EXPECT_EQ(picker->prePageButton()->isVisible(), row.pre) << what.toStdString();
        EXPECT_EQ(picker->prePageButton()->isEnabled(), row.pre) << what.toStdString();
        EXPECT_EQ(picker->nextPageButton()->isVisible(), row.next) << what.toStdString();
        EXPECT_EQ(picker->nextPageButton()->isEnabled(), row.next) << what.toStdString();
        EXPECT_EQ(picker->currentPage(), row.cur);
    }
}

TEST_F(ThemeWidgetTest, PageNumbersWithTheCurrentOneOrange)
{
    QWidget row;
    PageNavigation numbers(&row);
    // The arguments are the page count, the current page and the category: three numbers, the
    // second one current, for category 8.
    numbers.initPageNavigation(3, 2, 8);
    ASSERT_EQ(numbers.buttons().size(), 3);
    EXPECT_EQ(numbers.buttons().at(0)->text(), "1");
    EXPECT_TRUE(numbers.buttons().at(1)->styleSheet().startsWith(
        "QPushButton{font-size:16px;font-weight:400;color:rgba(250,98,37,1);border:none;}QPushButton:hover{font-"
        "size:24px;"));
    EXPECT_TRUE(numbers.buttons().at(0)->styleSheet().contains("color:rgba(255,255,255,1)"));
    EXPECT_FALSE(numbers.buttons().at(0)->styleSheet().contains("250,98,37"));
    QList<QPair<int, int>> switched;
    QObject::connect(&numbers, &PageNavigation::signal_switchPage, [&](int c, int p) { switched.append({ c, p }); });
    // Button index 2 carries page 3, and the signal names the category first, hence { 8, 3 }.
    numbers.buttons().at(2)->click();
    EXPECT_EQ(switched, (QList<QPair<int, int>> { { 8, 3 } }));

    // Zero pages must remove the earlier buttons at once. No event loop runs before the checks, so
    // buttons merely marked for later deletion would still be found as children of row.
    numbers.initPageNavigation(0, 0, 8); // an unreadable page
    EXPECT_TRUE(numbers.buttons().isEmpty());
    EXPECT_TRUE(row.findChildren<QPushButton*>().isEmpty());
}

TEST_F(ThemeWidgetTest, AskedPagesTilesAndTheBuiltInPreview)
{
    makePicker();
    // Construction asks for page 1 of the first category; every tile stays hidden until its list arrives.
    EXPECT_EQ(pageRequests(1), QStringList { "7:1" });
    for (PreThemeWidget* t : picker->tiles())
        EXPECT_TRUE(t->pictureButton()->isHidden());
    EXPECT_EQ(picker->categoryTabs().at(0)->enNameLabel()->styleSheet(), ThemeCategoryWidget::BrightStyle);
    EXPECT_EQ(picker->categoryTabs().at(1)->enNameLabel()->styleSheet(), ThemeCategoryWidget::DimmedStyle);

    // A page of three: tiles 0-2 loading, 3-7 hidden; then the previews, tile 0 of category 7 page 1 built in.
    const ThemeCategoryList three = page(3, 1, 2);
    // The list alone makes the first three tiles visible, but they stay disabled with the loading
    // picture until their previews arrive.
    picker->slot_loadThemeNum(3, 1, 2, three, 7);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tile(i)->pictureButton()->isVisible(), i < 3) << i;
        EXPECT_FALSE(tile(i)->pictureButton()->isEnabled()) << i;
    }
    EXPECT_EQ(tile(1)->pictureButton()->imagePath(), QString(ResourceNames::ThemeLoadPreview));
    // The last argument is the "new" flag and is 1 for tile 2 alone, so its badge must show while
    // tile 1's stays hidden.
    for (int i = 0; i < 3; ++i)
        picker->slot_displayPreTheme(preview(7, 1, i), i, three, 7, i == 2);
    EXPECT_EQ(tile(0)->pictureButton()->imagePath(), QString(ResourceNames::ThemeDefaultPreview));
    EXPECT_EQ(tile(1)->pictureButton()->imagePath(), preview(7, 1, 1));
    EXPECT_TRUE(tile(1)->pictureButton()->isEnabled());
    EXPECT_EQ(tile(1)->enNameLabel()->text(), "Skin 101");
    EXPECT_FALSE(tile(1)->newBadge()->isVisibleTo(tile(1)));
    EXPECT_TRUE(tile(2)->newBadge()->isVisibleTo(tile(2)));
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(tile(i)->pictureButton()->isHidden()) << i;

    // Page 2 of category 7 and page 1 of category 8 show the delivered file in tile 0.
    picker->nextPageButton()->click();
    // The click is answered through an asynchronous request, so the test first waits until two are
    // logged and then looks at the latest.
    EXPECT_EQ(pageRequests(2).last(), "7:2");
    deliver(7, page(8, 2, 2, 200));
    EXPECT_EQ(tile(0)->pictureButton()->imagePath(), preview(7, 2, 0));

    picker->categoryTabs().at(1)->iconButton()->click();
    EXPECT_EQ(pageRequests(3).last(), "8:1");
    EXPECT_EQ(picker->categoryTabs().at(0)->enNameLabel()->styleSheet(), ThemeCategoryWidget::DimmedStyle);
    EXPECT_EQ(picker->categoryTabs().at(1)->cnNameLabel()->styleSheet(), ThemeCategoryWidget::BrightStyle);
    // The numbers of category 7 are still there: page number 2 of the new category's list asks for its page 2.
    picker->slot_loadThemeNum(8, 1, 2, page(8, 1, 2, 300), 8);
    // Index 1 is page 2. The request must carry category 8, the one of the list just delivered,
    // and the tiles are hidden again until the answer arrives.
    picker->pageNavigation()->buttons().at(1)->click();
    EXPECT_EQ(pageRequests(4).last(), "8:2");
    for (PreThemeWidget* t : picker->tiles())
        EXPECT_TRUE(t->pictureButton()->isHidden());
    // Three skins follow a list of eight, so tiles 3 to 7 must not reappear with content of the
    // earlier page.
    const ThemeCategoryList eight2 = page(3, 2, 2, 400);
    deliver(8, eight2);
    EXPECT_EQ(tile(0)->pictureButton()->imagePath(), preview(8, 2, 0));
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(tile(i)->pictureButton()->isHidden()) << i;
}

TEST_F(ThemeWidgetTest, LatePreviewsOfAnotherPageChangeNothing)
{
    makePicker();
    const ThemeCategoryList seven = page(8, 1, 3);
    picker->slot_loadThemeNum(8, 1, 3, seven, 7);
    picker->slot_displayPreTheme(preview(7, 1, 0), 0, seven, 7, 0);

    // The student switches to category 8; a preview of category 7 arrives before and after 8's list.
    picker->categoryTabs().at(1)->iconButton()->click();
    // The tab click has already moved the picker to category 8, so this preview is dropped
    // although 8's list is not there yet.
    picker->slot_displayPreTheme(preview(7, 1, 1), 1, seven, 7, 0);
    const ThemeCategoryList eight = page(2, 1, 1, 500);
    picker->slot_loadThemeNum(2, 1, 1, eight, 8);
    picker->slot_displayPreTheme(preview(8, 1, 0), 0, eight, 8, 0);
    // Noted right after a preview that counts. If the late ones below were accepted, page 3 of 3
    // or page 2 of 2 would bring up the "previous" button.
    const auto prePage = picker->prePageButton()->isVisible();
    const auto nextPage = picker->nextPageButton()->isVisible();
    picker->slot_displayPreTheme(preview(7, 1, 1), 1, seven, 7, 0);
    ThemeCategoryList seven3 = page(8, 3, 3);
    picker->slot_displayPreTheme(preview(7, 3, 2), 2, seven3, 7, 0);
    // The category matches here but the page does not, so a check of the category alone would let
    // this preview through.
    picker->slot_displayPreTheme(preview(8, 2, 1), 1, page(2, 2, 2, 600), 8, 0); // another page of 8

    EXPECT_EQ(picker->currentCategoryId(), 8);
    EXPECT_EQ(picker->currentPage(), 1);
    EXPECT_EQ(picker->prePageButton()->isVisible(), prePage);
    EXPECT_EQ(picker->nextPageButton()->isVisible(), nextPage);
    EXPECT_FALSE(picker->nextPageButton()->isVisible()); // 1 of 1
    // Index 1 was the target of several stray previews, while its own never came. It must
    // therefore still be disabled and show the loading picture.
    EXPECT_FALSE(tile(1)->pictureButton()->isEnabled());
    EXPECT_EQ(tile(1)->pictureButton()->imagePath(), QString(ResourceNames::ThemeLoadPreview));
    EXPECT_FALSE(tile(2)->pictureButton()->isVisible());
    // Numbers from category 8's list still name category 8.
    ASSERT_EQ(picker->pageNavigation()->buttons().size(), 1);
}

// Uses real requests instead of direct slot calls. The server holds back 7's first answer until
// 8's tiles are filled, which forces the order that two quick clicks produce only by chance.
TEST_F(ThemeWidgetTest, AnswersOfTwoQuickTabClicksThatComeBackOutOfOrderFillBothTabs)
{
    // Pages of category 7 (skins 701, 702) and 8 (801-803) with their previews; 7's first answer waits until
    // 8's tiles are filled.
    const auto pageOf = [this](int categoryId, int count) {
        std::string themes;
        for (int i = 0; i < count; ++i) {
            // Category 7 gets skins 701 and 702, category 8 gets 801 to 803, so a picture in the
            // wrong tab is recognisable by its file name.
            const std::string id = std::to_string(categoryId * 100 + 1 + i);
            themes += (i ? "," : "") + std::string(R"({"themeId":)") + id
                + R"(,"applyType":0,"isNew":0,"cnName":"皮肤","enName":"Skin","preImage":")" + m_server.baseUrl()
                + "/pre/" + id + R"(.png"})";
            // Each picture has a body of its own, but the checks compare paths and visibility,
            // never decoded pixels.
            LocalServer::Reply picture;
            picture.body = "\x89PNG " + id;
            m_server.setReply("GET", "/pre/" + id + ".png", picture);
        }
        LocalServer::Reply reply;
        reply.body = R"({"code":0,"data":{"themes":[)" + themes + R"(],"totalPage":1,"curPage":1}})";
        reply.headers["Content-Type"] = "application/json";
        return reply;
    };
    const LocalServer::Reply seven = pageOf(7, 2);
    m_server.setReply("GET", skinPath("category/8/pcapp/theme/v2"), pageOf(8, 3));
    // Atomic because the server's handler reads it while the test thread, busy filling 8's tiles,
    // sets it.
    std::atomic<bool> eightShown { false };
    m_server.setHandler("GET", skinPath("category/7/pcapp/theme/v2"), [&](const LocalServer::Request&) {
        // Gives up after 1000 waits of 10 ms, about 10 seconds, so a failing test ends instead of
        // hanging. Once the flag is set, later requests for category 7 are answered at once.
        for (int i = 0; i < 1000 && !eightShown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return seven;
    });
    // Counts page answers as the manager announces them, the late one included. That shows when
    // 7's page has really come in, though the picker displays nothing of it.
    int answers = 0;
    QObject::connect(m_tm, &ThemeManager::signal_themeNum, m_widget, [&answers] { ++answers; });
    // True when exactly the first count tiles are visible, enabled and show their own file. Tile 0
    // of category 7 is the exception: on page 1 it has the built-in picture.
    const auto shows = [this](int categoryId, int count) {
        for (int i = 0; i < 8; ++i) {
            // For category 8 and tile 2 this ends in ThemeListImg/8/1/803.
            const QString file
                = cache() + QStringLiteral("/ThemeListImg/%1/1/%2").arg(categoryId).arg(categoryId * 100 + 1 + i);
            const QString expected = i == 0 && categoryId == 7 ? QString(ResourceNames::ThemeDefaultPreview) : file;
            if (tile(i)->pictureButton()->isVisible() != (i < count))
                return false;
            if (i < count
                && (!tile(i)->pictureButton()->isEnabled() || tile(i)->pictureButton()->imagePath() != expected))
                return false;
        }
        return true;
    };

    makePicker(); // asks for 7
    picker->categoryTabs().at(1)->iconButton()->click(); // and at once for 8
    ASSERT_TRUE(waitUntil([&] { return shows(8, 3); }));
    // Releases 7's answer. The wait that follows needs both the second page answer and the file of
    // skin 702, 7's last preview; otherwise the check could pass before anything late had arrived.
    eightShown = true;
    // 7's late page and its previews change nothing.
    ASSERT_TRUE(waitUntil([&] { return answers == 2 && QFileInfo::exists(cache() + "/ThemeListImg/7/1/702"); }));
    // A change that must not happen cannot be waited for, so a short pause gives late deliveries
    // time to reach the tiles.
    settle(100);
    EXPECT_TRUE(shows(8, 3));
    EXPECT_EQ(picker->currentCategoryId(), 8);

    // Back to 7: its page fills the tiles.
    picker->categoryTabs().at(0)->iconButton()->click();
    EXPECT_TRUE(waitUntil([&] { return shows(7, 2); }));
    EXPECT_EQ(picker->currentCategoryId(), 7);
    // The first two were asked for at once, each on its own thread: they may reach the server in either order.
    QStringList asked = pageRequests(3);
    ASSERT_EQ(asked.size(), 3);
    // The third request was sent long after the others, so its place is certain. It is taken off
    // before the remaining two are sorted.
    EXPECT_EQ(asked.takeLast(), "7:1");
    asked.sort();
    EXPECT_EQ(asked, (QStringList { "7:1", "8:1" }));
}

TEST_F(ThemeWidgetTest, ChoosingASkinMarksItAndAsksTheServiceEachTime)
{
    makePicker();
    const ThemeCategoryList one = page(8, 1, 2);
    deliver(7, one);
    // Starts from a cancelled update, so the check below proves that choosing a skin clears the
    // flag.
    m_tm->m_cancelUpdate = true;

    tile(3)->pictureButton()->click();
    EXPECT_TRUE(waitUntil([&] { return skinRequests(103) == 1; }));
    EXPECT_EQ(picker->selectedThemeId(), 103);
    EXPECT_TRUE(m_tm->m_isSkinning);
    EXPECT_FALSE(m_tm->m_cancelUpdate);
    // The choice is exclusive: the button's state and the mark must be set on tile 3 and on no
    // other tile.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tile(i)->pictureButton()->isChosen(), i == 3) << i;
        EXPECT_EQ(tile(i)->selectedMark()->isVisibleTo(tile(i)), i == 3) << i;
    }

    // The chosen skin again: tiles unchanged, the skin asked for again.
    m_tm->m_isSkinning = false;
    tile(3)->pictureButton()->click();
    EXPECT_TRUE(waitUntil([&] { return skinRequests(103) == 2; }));
    EXPECT_TRUE(m_tm->m_isSkinning);
    EXPECT_TRUE(tile(3)->pictureButton()->isChosen());

    // Away to page 2 and back: the mark comes back with page 1's list, while the tile still loads.
    picker->nextPageButton()->click();
    // This page holds skins 200 to 203. None of them is the chosen 103, so no tile may keep the
    // mark, not even tile 3.
    deliver(7, page(4, 2, 2, 200));
    for (PreThemeWidget* t : picker->tiles())
        EXPECT_FALSE(t->pictureButton()->isChosen());
    picker->prePageButton()->click();
    // The list is enough to bring the mark back, because it carries the skin ids that are compared
    // with the chosen one. No preview is needed for that.
    picker->slot_loadThemeNum(8, 1, 2, one, 7);
    EXPECT_TRUE(tile(3)->pictureButton()->isChosen());
    EXPECT_TRUE(tile(3)->selectedMark()->isVisibleTo(tile(3)));
    EXPECT_EQ(tile(3)->pictureButton()->imagePath(), QString(ResourceNames::ThemeLoadPreview));

    // A tile filled twice has one connection to the service and one click handler, for the new skin.
    picker->slot_displayPreTheme(preview(7, 1, 3), 3, one, 7, 0);
    picker->slot_displayPreTheme(preview(7, 1, 3), 3, one, 7, 0);
    // The tile now stands for skin 777. A click handler left over from an earlier fill would ask
    // for 103 again or ask for 777 twice.
    tile(3)->initThemePre(preview(7, 1, 3), "Other", "其他", 777, 0);
    tile(3)->pictureButton()->click();
    EXPECT_TRUE(waitUntil([&] { return skinRequests(777) >= 1; }));
    // Waiting for the first request is not enough to rule out a second. The pause gives a
    // duplicate time to arrive before the exact counts are checked.
    settle(100);
    EXPECT_EQ(skinRequests(777), 1);
    EXPECT_EQ(skinRequests(103), 2);
}

TEST_F(ThemeWidgetTest, NamesArePlainTextAndLongOnesAreElided)
{
    PreThemeWidget t;
    const QString longName = QStringLiteral("A very long skin name that never fits the tile");
    t.initThemePre("/none.png", longName, "<b>粗体</b>", 5, 1);
    const QFontMetrics metrics(t.enNameLabel()->font());
    // 0x2026 is the ellipsis character. The shortened text must fit NameWidth in the label's own
    // font, and the tooltip keeps the full name.
    EXPECT_TRUE(t.enNameLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(t.enNameLabel()->text()), PreThemeWidget::NameWidth);
    EXPECT_EQ(t.enNameLabel()->toolTip(), longName);
    // A QLabel left on automatic format would take the tags for markup and show bold text. As
    // plain text the name appears exactly as the service sent it.
    EXPECT_EQ(t.cnNameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(t.cnNameLabel()->text(), "<b>粗体</b>");
    // Text that fits the given width comes back unchanged, without an ellipsis.
    EXPECT_EQ(PreThemeWidget::getOmitText(t.enNameLabel()->font(), "Sun", 170), "Sun");

    ThemeCategoryWidget tab(3);
    tab.initThemeCategory("/missing", "<i>Sea</i>", "海", 3);
    EXPECT_EQ(tab.enNameLabel()->textFormat(), Qt::PlainText);
    // An icon file that cannot be read leaves the button with an empty icon, and the names are
    // still set.
    EXPECT_TRUE(tab.iconButton()->icon().isNull());
}

TEST_F(ThemeWidgetTest, CloseHidesAndKeepsTheState)
{
    makePicker();
    deliver(7, page(8, 1, 2));
    tile(2)->pictureButton()->click();
    // Closing hides the picker without destroying it, so the same tiles, the chosen skin 102 and
    // the paging buttons are there when it is shown again.
    picker->form()->btn_close->click();
    EXPECT_TRUE(picker->isHidden());
    picker->show();
    EXPECT_EQ(picker->selectedThemeId(), 102);
    EXPECT_TRUE(tile(2)->pictureButton()->isChosen());
    EXPECT_TRUE(picker->nextPageButton()->isVisible());
}

// Few tabs spread over the row from edge to edge; 2,004 keep a readable width and the row scrolls.
TEST_F(ThemeWidgetTest, TabsKeepAReadableWidthAndTheRowScrollsWhenTheyDoNotFit)
{
    makePicker();
    QScrollArea* row = picker->categoryScrollArea();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->horizontalScrollBar()->isVisible());
    const QList<ThemeCategoryWidget*> two = picker->categoryTabs();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.first()->geometry().left(), 0);
    // QRect::right() is left + width - 1, so the last pixel column of the viewport is its width
    // less one.
    EXPECT_EQ(two.last()->geometry().right(), row->viewport()->width() - 1);

    // Must happen before makePicker replaces the screen, since the old screen would delete this
    // picker as its child.
    picker.reset();
    categories.clear();
    for (int i = 0; i < 2004; ++i)
        categories.append({ 1000 + i, QStringLiteral("类别%1").arg(i), QStringLiteral("Category %1").arg(i), {} });
    makePicker();
    row = picker->categoryScrollArea();
    EXPECT_TRUE(row->horizontalScrollBar()->isVisible());
    for (ThemeCategoryWidget* tab : picker->categoryTabs()) {
        // ASSERT stops at the first narrow tab, where EXPECT could report thousands. The second
        // check compares with the label's size hint, so a long name widens its tab beyond the
        // minimum.
        ASSERT_GE(tab->width(), ThemeWidget::MinTabWidth);
        ASSERT_GE(tab->width(), tab->enNameLabel()->sizeHint().width());
    }
    // A wheel over the tabs turns the row.
    QWheelEvent wheel(QPointF(50, 50), QPointF(row->viewport()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is one notch of an ordinary vertical wheel, -120. A value above 0 shows that the
    // row turns it into horizontal movement.
    QApplication::sendEvent(row->viewport(), &wheel);
    EXPECT_GT(row->horizontalScrollBar()->value(), 0);

    ThemeCategoryWidget* last = picker->categoryTabs().last();
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // Gives the tab's position in viewport coordinates. With x at least 0 and x + width within the
    // viewport, the last tab is completely visible at the end of the scroll range.
    const QPoint lastInView = last->mapTo(row->viewport(), QPoint(0, 0));
    EXPECT_GE(lastInView.x(), 0);
    EXPECT_LE(lastInView.x() + last->width(), row->viewport()->width());
    // Saves a picture for viewing when the variable names a directory. No check depends on it.
    if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
        screen->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/skin_picker_many_tabs.png");
}

TEST_F(ThemeWidgetTest, WithoutCategoriesNothingIsAsked)
{
    categories.clear();
    makePicker();
    // There is no event to wait for when nothing is asked, so the pause gives an unwanted request
    // time to reach the server's log.
    settle(100);
    EXPECT_TRUE(picker->categoryTabs().isEmpty());
    EXPECT_TRUE(pageRequestList().isEmpty());
    for (PreThemeWidget* t : picker->tiles())
        EXPECT_TRUE(t->pictureButton()->isHidden());
}
