#pragma once
#include "ThemeCategory.h"
#include "ThemeCategoryList.h"
#include "ThemeInfo.h"

#include <QList>
#include <QWidget>

class PageNavigation;
class PreThemeWidget;
class QPushButton;
class QScrollArea;
class ThemeCategoryWidget;
class Ui_ThemeWidget;

// The skin picker over the whole classroom screen: a row of category tabs, two rows of four preview tiles for
// one page of the chosen category, the page numbers, the paging buttons and a close button. Pages and previews
// come from the skin service; a clicked tile asks it to apply that skin.
class ThemeWidget : public QWidget
{
    Q_OBJECT
public:
    ThemeWidget(QList<ThemeCategory> categories, QWidget* parent);
    ~ThemeWidget() override;

    static constexpr int TileCount = 8;
    // The narrowest a category tab gets; more tabs than fit make the row scroll.
    static constexpr int MinTabWidth = 100;

    // Observations.
    Ui_ThemeWidget* form() const { return ui; }
    QList<ThemeCategory> categories() const { return m_themeCategoryList; }
    QList<ThemeCategoryWidget*> categoryTabs() const { return m_themeCategoryWidgetList; }
    QList<PreThemeWidget*> tiles() const { return m_preThemeWidgetList; }
    QPushButton* prePageButton() const { return m_btnPrePage; }
    QPushButton* nextPageButton() const { return m_btnNextPage; }
    PageNavigation* pageNavigation() const { return m_pageNavigation; }
    QScrollArea* categoryScrollArea() const { return m_categoryScroll; }
    int currentCategoryId() const { return m_curCategoryId; }
    int currentPage() const { return m_curPage; }
    int selectedThemeId() const { return m_selectedThemeId; }

signals:
    void signal_downloadNextPage(int CategoryId, int page);
    void signal_downloadPrePage(int CategoryId, int page);

public slots:
    void slot_btnCategory(int categoryId);
    // A page of skins of categoryId; ignored unless that is the category asked for last.
    void slot_loadThemeNum(int themeNum, int curPage, int totalPage, ThemeCategoryList preThemeList, int categoryId);
    void slot_displayPreTheme(QString fileName, int number, ThemeCategoryList list, int categoryId, int isNew);
    void slot_btnNextPage();
    void slot_btnPrePage();
    void slot_selectedTheme(int themeId);
    void slot_btnClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeTilesUnclickable();
    void markChosen(int themeId);
    // A page was asked for: previews of the page on display no longer count until its list arrives.
    void pageRequested(int categoryId);

    Ui_ThemeWidget* ui;
    QList<ThemeCategory> m_themeCategoryList;
    QList<ThemeCategoryWidget*> m_themeCategoryWidgetList;
    QList<PreThemeWidget*> m_preThemeWidgetList;
    QList<ThemeInfo> m_preThemeList;
    int m_curCategoryId = 0;
    int m_curPage = 1;
    int m_selectedThemeId = -1;
    QPushButton* m_btnPrePage = nullptr;
    QPushButton* m_btnNextPage = nullptr;
    PageNavigation* m_pageNavigation = nullptr;
    QScrollArea* m_categoryScroll = nullptr;

    // The page previews are accepted for: the category asked for last and the page its list brought; -1 while
    // a list is awaited.
    int m_requestedCategoryId = -1;
    int m_listCategoryId = -1;
    int m_listPage = -1;
};
