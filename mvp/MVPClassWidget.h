#pragma once
#include <QWidget>

// The emergency class-list page. This is the stand-in until the list itself arrives (class cards, child
// chooser and its service replace this class): a page with a heading and a back button.
class MVPClassWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MVPClassWidget(QWidget* parent = nullptr);

signals:
    void signal_choosechild_ok();
    void signal_MVPClassBackBtnClicked();
    void signal_refreshBtn();
    void signal_enterClassRoom(QString classId);
};
