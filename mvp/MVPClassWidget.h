#pragma once
#include "MvpClassInfo.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class DialogChooseChild;
class DialogMVPNotice;
class QPushButton;
class SchedulePage;
class Ui_MVPClassWidget;

// The emergency class list: today's classes as cards, page by page, under a header with back, switch child,
// notice and refresh. Every decision leaves as a signal; the main window builds a new screen for a new list.
class MVPClassWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MVPClassWidget(QWidget* parent = nullptr);
    ~MVPClassWidget() override;

    void initEmergencyClassWidget(QList<MvpClassInfo> list);
    void noClassLayout();
    void _adjustClassPageItem();

    void DeleteDir(const QString& name);
    void CreateTeacherPhotoDir(const QString& name);
    bool removeFolderContent(const QString& path);

    // Milliseconds since the epoch for the refresh limit; tests put their own clock here (nullptr: the real one).
    static void setRefreshClockForTest(std::function<qint64()> clock);

    Ui_MVPClassWidget* form() const { return ui.get(); }
    const QList<SchedulePage*>& cards() const { return m_cards; }
    QPushButton* prePageButton() const { return m_prePage; }
    QPushButton* nextPageButton() const { return m_nextPage; }
    // The no-class panel, or the failed-list panel (object name "classListFailedWidget").
    QWidget* noClassPanel() const { return m_noClass; }
    DialogChooseChild* chooser() const { return m_chooser; }
    DialogMVPNotice* notice() const { return m_notice; }
    int cardsPerPage() const { return m_perPage; }

signals:
    void signal_choosechild_ok();
    void signal_MVPClassBackBtnClicked();
    void signal_refreshBtn();
    void signal_enterClassRoom(QString classId);

public slots:
    void slot_backBtn();
    void slot_noticeBtn();
    void slot_refreshBtn();
    void slot_switchChildBtn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onClassList(bool success, QList<MvpClassInfo> list);
    void showPreviousPage();
    void showNextPage();
    static void showButton(QPushButton* button, bool shown);
    void placeChooser();
    void placeNotice();
    // Replaces the panel under the header by a picture over one line of text.
    void showPanel(const QString& name, const QString& text);

    std::unique_ptr<Ui_MVPClassWidget> ui;
    QList<SchedulePage*> m_cards;
    QList<QWidget*> m_pages;
    QPushButton* m_prePage = nullptr;
    QPushButton* m_nextPage = nullptr;
    QWidget* m_noClass = nullptr;
    DialogChooseChild* m_chooser = nullptr;
    DialogMVPNotice* m_notice = nullptr;
    int m_perPage = 0;
    bool m_cardsReplaced = false;
};
