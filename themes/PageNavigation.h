#pragma once
#include <QList>
#include <QObject>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The page-number buttons of the skin picker, in a row on the widget it is given; the current page is orange.
// Owned by the picker (no Qt parent); the buttons are children of the row's widget.
class PageNavigation : public QObject
{
    Q_OBJECT
public:
    explicit PageNavigation(QWidget* parent);

    void initPageNavigation(int totalPage, int curPage, int curCategoryId);

    QList<QPushButton*> buttons() const { return m_btnList; }

signals:
    void signal_switchPage(int curCategoryId, int page);

private:
    QList<QPushButton*> m_btnList;
    QHBoxLayout* m_layout;
};
