/*
 * Shows one page of skins at a time and matches the service's answers to the page the user asked
 * for last. A tab, a paging button or a page number first makes the tiles unclickable and calls
 * pageRequested(), which closes the gate for previews. The list arriving in slot_loadThemeNum()
 * opens it again for its own category and page. Each preview then reaches slot_displayPreTheme(),
 * which fills one tile, makes it clickable and sets the paging buttons. The order matters: the
 * gate has to be closed before a request goes out.
 */
#include "ThemeWidget.h"

#include "PageNavigation.h"
#include "PreThemePushbutton.h"
#include "PreThemeWidget.h"
#include "ResourceNames.h"
#include "ThemeCategoryWidget.h"
#include "ThemeManager.h"
#include "ThemeResources.h"
#include "Ui_ThemeWidget.h"
#include "reportLog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The category whose first tile on page 1 shows a compiled-in preview instead of the file it is
// sent.
constexpr int DefaultThemeCategory = 7;

// The button is a child of place, which owns it, and no layout manages it, so it stays in the top
// left corner of place.
QPushButton* pagingButton(QWidget* place, const char* image)
{
    auto* button = new QPushButton(place);
    button->setFixedSize(40, 40);
    button->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(QLatin1String(image)));
    return button;
}

void setShownAndEnabled(QPushButton* button, bool on)
{
    button->setVisible(on);
    button->setEnabled(on);
}

} // namespace

// The tiles, tabs and connections are set up before the first tab is clicked by code near the end,
// because that click runs the slots at once.
ThemeWidget::ThemeWidget(QList<ThemeCategory> categories, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_ThemeWidget)
    , m_themeCategoryList(std::move(categories))
{
    // Comes before the widgets whose style sheets name the compiled-in images.
    ThemeResources::init();
    ui->setupUi(this);

    m_btnPrePage = pagingButton(ui->PrePageWidget, ResourceNames::ThemePrePage);
    m_btnNextPage = pagingButton(ui->NextPageWidget, ResourceNames::ThemeNextPage);

    for (int i = 0; i < TileCount; ++i) {
        // Created without a parent; adding the tile to the grid below makes it a child of the
        // grid's widget. The tabs get their parent from their row in the same way.
        auto* tile = new PreThemeWidget();
        connect(tile, &PreThemeWidget::signal_themePreWidgetButtonClicked, this, &ThemeWidget::slot_selectedTheme);
        m_preThemeWidgetList.append(tile);
    }

    for (const ThemeCategory& category : qAsConst(m_themeCategoryList)) {
        auto* tab = new ThemeCategoryWidget(category.categoryId);
        connect(
            tab, &ThemeCategoryWidget::signal_themeCategoryWidgetButtonClicked, this, &ThemeWidget::slot_btnCategory);
        tab->initThemeCategory(cachePath + QStringLiteral("/ThemeCategoryImg/") + QString::number(category.categoryId),
            category.enName, category.name, category.categoryId);
        m_themeCategoryWidgetList.append(tab);
    }

    // The tabs spread over the row while they fit at a readable width; beyond that the row scrolls.
    m_categoryScroll = new QScrollArea(ui->CategoryWidget);
    m_categoryScroll->setObjectName(QStringLiteral("CategoryScrollArea"));
    m_categoryScroll->setFrameShape(QFrame::NoFrame);
    m_categoryScroll->setWidgetResizable(true);
    m_categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_categoryScroll->setStyleSheet(QStringLiteral(
        "QScrollArea{background:transparent;}"
        "QScrollBar:horizontal{height:8px;background:rgba(0,0,0,0%);margin:0px;}"
        "QScrollBar::handle:horizontal{background:rgba(255,255,255,40%);border-radius:4px;min-width:40px;}"
        "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0px;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:rgba(0,0,0,10%);"
        "border-radius:4px;}"));
    m_categoryScroll->viewport()->setAutoFillBackground(false);
    // The scroll area gets its wheel events through the viewport, so eventFilter() has to watch
    // that and not the area itself.
    m_categoryScroll->viewport()->installEventFilter(this);
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("CategoryRow"));
    row->setAutoFillBackground(false);
    row->setStyleSheet(QStringLiteral("#CategoryRow{background:transparent;}"));
    auto* tabRow = new QHBoxLayout(row);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    for (int i = 0; i < m_themeCategoryWidgetList.size(); ++i) {
        // Stretches go between tabs only, so the first and last tab touch the ends of the row when
        // there is room to spare.
        if (i > 0)
            tabRow->addStretch();
        ThemeCategoryWidget* tab = m_themeCategoryWidgetList.at(i);
        // A long name may widen a tab but a short one does not narrow it below the limit: a hint
        // of 110 gives 126, a hint of 70 gives 100.
        tab->setMinimumWidth(qMax(MinTabWidth, tab->minimumSizeHint().width() + 16));
        tabRow->addWidget(tab);
    }
    // The row must have its layout by the time it is handed over, or the scroll area would not
    // show its contents. The scroll area owns the row from here on.
    m_categoryScroll->setWidget(row);
    auto* holder = new QHBoxLayout(ui->CategoryWidget);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_categoryScroll);

    auto* grid = new QGridLayout(ui->PreThemeWidget);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Fills row by row: tile 3 ends the first row and tile 4 starts the second. A tile's place in
    // the list is therefore also its place in the page of skins.
    for (int i = 0; i < TileCount; ++i)
        grid->addWidget(m_preThemeWidgetList.at(i), i / 4, i % 4);

    ThemeManager* service = ThemeManager::getInstance();
    connect(service, &ThemeManager::signal_preThemeDownloadFinished, this, &ThemeWidget::slot_displayPreTheme);
    connect(service, &ThemeManager::signal_preThemeIsExist, this, &ThemeWidget::slot_displayPreTheme);
    connect(service, &ThemeManager::signal_themeNum, this, &ThemeWidget::slot_loadThemeNum);
    connect(ui->btn_close, &QPushButton::clicked, this, &ThemeWidget::slot_btnClose);
    connect(m_btnNextPage, &QPushButton::clicked, this, &ThemeWidget::slot_btnNextPage);
    connect(m_btnPrePage, &QPushButton::clicked, this, &ThemeWidget::slot_btnPrePage);
    connect(this, &ThemeWidget::signal_downloadNextPage, service, &ThemeManager::slot_themeCategoryListRequest);
    connect(this, &ThemeWidget::signal_downloadPrePage, service, &ThemeManager::slot_themeCategoryListRequest);

    // A click by code takes the same path as one by the user, so it must stay below the
    // connections; otherwise slot_btnCategory() would not run for the first category.
    if (!m_themeCategoryWidgetList.isEmpty())
        m_themeCategoryWidgetList.first()->iconButton()->click();
    else
        makeTilesUnclickable(); // no page will come: no empty frames

    // There is nothing to page through until a preview arrives; slot_displayPreTheme() then sets
    // both buttons from the page count.
    m_btnPrePage->hide();
    m_btnNextPage->setEnabled(false);

    m_pageNavigation = new PageNavigation(ui->widgetPageNumber);
    // Connected before the service on purpose of order: Qt calls slots in the order they were
    // connected, so the gate is closed before the service receives the request. Swapped, an answer
    // given at once would be wiped out by pageRequested().
    connect(m_pageNavigation, &PageNavigation::signal_switchPage, this, [this](int categoryId, int) {
        makeTilesUnclickable();
        pageRequested(categoryId);
    });
    connect(
        m_pageNavigation, &PageNavigation::signal_switchPage, service, &ThemeManager::slot_themeCategoryListRequest);

    m_selectedThemeId = -1;
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_initThemeWidget"), QString());
}

ThemeWidget::~ThemeWidget()
{
    // Runs while the child widgets still exist, since QWidget's destructor destroys them only
    // after this body.
    delete m_pageNavigation;
    delete ui;
}

// Starts the chosen category at page 1 and dims the other tabs. The chosen tab's own style is not
// touched here.
void ThemeWidget::slot_btnCategory(int categoryId)
{
    reportLog::qos(
        QStringLiteral("app_theme_ThemeWidget_slot_btnCategory"), QStringLiteral("categoryId: %1").arg(categoryId));
    m_curCategoryId = categoryId;
    m_curPage = 1;
    makeTilesUnclickable();
    pageRequested(categoryId);
    for (ThemeCategoryWidget* tab : qAsConst(m_themeCategoryWidgetList)) {
        if (tab->categoryId() != categoryId)
            tab->setLabelStyle(ThemeCategoryWidget::DimmedStyle);
    }
}

// Takes the list of a page before its previews: it notes which page previews may now come for,
// updates the page numbers, and puts the tiles into their loading state. The tiles stay
// unclickable until their own preview arrives.
void ThemeWidget::slot_loadThemeNum(
    int themeNum, int curPage, int totalPage, ThemeCategoryList preThemeList, int categoryId)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_slot_loadThemeNum"),
        QStringLiteral("themeNum: %1, curPage: %2, totalPage: %3").arg(themeNum).arg(curPage).arg(totalPage));
    // A late answer for a category left before: the tiles belong to the one asked for since.
    if (categoryId != m_requestedCategoryId)
        return;
    m_preThemeList = preThemeList.themes;
    // From here on slot_displayPreTheme() accepts previews of exactly this category and page.
    m_listCategoryId = categoryId;
    m_listPage = curPage;
    m_pageNavigation->initPageNavigation(totalPage, curPage, m_curCategoryId);
    // Both loops are capped at the eight tiles, and separately, because themeNum and the length of
    // the list are independent values: a themeNum of 12 touches 8 tiles.
    for (int i = 0; i < qMin(themeNum, int(TileCount)); ++i)
        m_preThemeWidgetList.at(i)->setPreThemeLoadPage();
    for (int i = 0; i < qMin(m_preThemeList.size(), int(TileCount)); ++i) {
        const ThemeInfo& skin = m_preThemeList.at(i);
        PreThemeWidget* tile = m_preThemeWidgetList.at(i);
        // The choice is compared by skin id and not by tile, so it is marked again when the user
        // pages away and comes back.
        const bool chosen = skin.themeId == m_selectedThemeId;
        tile->pictureButton()->setBtnCheckedColor(chosen);
        tile->setCheckedLabelVisible(chosen);
        tile->newBadge()->setVisible(skin.isNew != 0);
    }
}

// Serves both a preview just downloaded and one that already existed. Previews may come in any
// order, as number says which tile is meant; the paging buttons are set again each time from the
// same page numbers.
void ThemeWidget::slot_displayPreTheme(QString fileName, int number, ThemeCategoryList list, int categoryId, int isNew)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_slot_displayPreTheme"),
        QStringLiteral("curCategoryId: %1, fileName: %2, number: %3").arg(m_curCategoryId).arg(fileName).arg(number));
    // A preview of another page than the one whose list arrived last is stale.
    if (categoryId != m_listCategoryId || list.curPage != m_listPage)
        return;
    // number indexes the tiles and the list alike, so it has to fit both; the last page of a
    // category may hold fewer than eight skins.
    if (number < 0 || number >= TileCount || number >= list.themes.size())
        return;
    if (number == 0 && categoryId == DefaultThemeCategory && list.curPage == 1)
        fileName = QString::fromLatin1(ResourceNames::ThemeDefaultPreview);
    PreThemeWidget* tile = m_preThemeWidgetList.at(number);
    tile->setPreBtnIsClickable(true);
    // The current page moves on only when a preview of the new page is accepted. Until then the
    // paging buttons still count from the page shown before.
    m_curPage = list.curPage;
    m_curCategoryId = categoryId;

    // With three pages, page 1 shows only the next button, page 2 both and page 3 only the
    // previous one; a single page shows neither. A combination outside these cases, such as page 1
    // of 0, leaves the buttons as they were.
    const int cur = list.curPage, total = list.totalPage;
    if (cur == 1 && total == 1) {
        setShownAndEnabled(m_btnPrePage, false);
        setShownAndEnabled(m_btnNextPage, false);
    } else if (cur == 1 && total >= 2) {
        setShownAndEnabled(m_btnPrePage, false);
        setShownAndEnabled(m_btnNextPage, true);
    } else if (cur >= 2 && total == cur) {
        setShownAndEnabled(m_btnPrePage, true);
        setShownAndEnabled(m_btnNextPage, false);
    } else if (cur >= 2 && total > cur) {
        setShownAndEnabled(m_btnPrePage, true);
        setShownAndEnabled(m_btnNextPage, true);
    }

    const ThemeInfo& skin = list.themes.at(number);
    tile->initThemePre(fileName, skin.enName, skin.cnName, skin.themeId, isNew);
}

// The gate is closed before the signal goes out, so that an answer given during the emit is not
// discarded afterwards. m_curPage is left alone, so a second click before the first preview asks
// for the same page again.
void ThemeWidget::slot_btnNextPage()
{
    makeTilesUnclickable();
    pageRequested(m_curCategoryId);
    emit signal_downloadNextPage(m_curCategoryId, m_curPage + 1);
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_slot_btnNextPage"),
        QStringLiteral("curCategoryId: %1, page: %2").arg(m_curCategoryId).arg(m_curPage + 1));
}

// Has no lower bound of its own: it relies on the button being hidden and disabled on page 1,
// where it would ask for page 0.
void ThemeWidget::slot_btnPrePage()
{
    makeTilesUnclickable();
    pageRequested(m_curCategoryId);
    emit signal_downloadPrePage(m_curCategoryId, m_curPage - 1);
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_slot_btnPrePage"),
        QStringLiteral("curCategoryId: %1, page: %2").arg(m_curCategoryId).arg(m_curPage - 1));
}

void ThemeWidget::slot_selectedTheme(int themeId)
{
    reportLog::qos(
        QStringLiteral("app_theme_ThemeWidget_slot_selectedTheme"), QStringLiteral("themeId: %1").arg(themeId));
    ThemeManager::getInstance()->m_isSkinning = true;
    if (themeId == m_selectedThemeId)
        return;
    // Remembered before the tiles are marked, so pages loaded later mark the same skin too.
    m_selectedThemeId = themeId;
    markChosen(themeId);
}

// Only hides the picker; its page, tabs and chosen skin are still there when it is shown again.
void ThemeWidget::slot_btnClose()
{
    hide();
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_slot_btnClose"), QString());
}

// Draws a black veil that thins out downwards: opacity 0.85 at the top, 0.7 at 89 percent of the
// height, then quickly down to 0.17 at the bottom edge. On a height of 1000 the steep part is the
// last 110 pixels.
void ThemeWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setPen(Qt::NoPen);
    QLinearGradient veil(0, 0, 0, height());
    QColor c(Qt::black);
    c.setAlphaF(0.85);
    veil.setColorAt(0, c);
    c.setAlphaF(0.7);
    veil.setColorAt(0.89, c);
    c.setAlphaF(0.17);
    veil.setColorAt(1.0, c);
    p.setBrush(veil);
    p.drawRect(rect());
}

// Shares what the tab row, page numbers and paging buttons leave among four columns and two rows.
// With a width of 1280 and both buttons 40 wide, the area is 1280 - 80 - 80 = 1120 and a tile 1120
// / 4 - 20 = 260. The results are held at zero or more because Qt does not accept negative fixed
// sizes on a very small window.
void ThemeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int areaHeight = height() - ui->CategoryWidget->height() - ui->widgetPageNumber->height() - 40;
    const int areaWidth = width() - m_btnNextPage->width() - m_btnPrePage->width() - 80;
    ui->PreThemeWidget->setFixedHeight(qMax(0, areaHeight));
    ui->PreThemeWidget->setFixedWidth(qMax(0, areaWidth));
    for (PreThemeWidget* tile : qAsConst(m_preThemeWidgetList)) {
        tile->setFixedHeight(qMax(0, areaHeight / 2 - 20));
        tile->setFixedWidth(qMax(0, areaWidth / 4 - 20));
    }
}

bool ThemeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The tab row has no vertical extent: an ordinary wheel turns it sideways.
    if (watched == m_categoryScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The larger movement wins, so a touchpad swiped sideways works as well as a plain wheel.
        const int steps = qAbs(delta.y()) > qAbs(delta.x()) ? delta.y() : delta.x();
        QScrollBar* bar = m_categoryScroll->horizontalScrollBar();
        // A usual wheel notch is 120, which makes three single steps. The minus sign turns wheel
        // up into a move to the left; the scroll bar itself stops at its ends.
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        // Consumes the event, so the viewport does not scroll a second time for the same turn.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Locks all eight tiles; slot_displayPreTheme() unlocks them one by one. Tiles past the end of a
// short page therefore remain locked.
void ThemeWidget::makeTilesUnclickable()
{
    for (PreThemeWidget* tile : qAsConst(m_preThemeWidgetList))
        tile->setPreBtnIsClickable(false);
}

// Sets the mark on the matching tile and clears it on the others, so a change of choice needs no
// separate step for the old one. Tile i stands for entry i of the list last received.
void ThemeWidget::markChosen(int themeId)
{
    for (int i = 0; i < qMin(m_preThemeList.size(), int(TileCount)); ++i) {
        const bool chosen = m_preThemeList.at(i).themeId == themeId;
        m_preThemeWidgetList.at(i)->pictureButton()->setBtnCheckedColor(chosen);
        m_preThemeWidgetList.at(i)->setCheckedLabelVisible(chosen);
    }
}

void ThemeWidget::pageRequested(int categoryId)
{
    m_requestedCategoryId = categoryId;
    // No preview is accepted while these are -1, including late ones of the page just left,
    // provided real categories and pages are not negative.
    m_listCategoryId = -1;
    m_listPage = -1;
}
