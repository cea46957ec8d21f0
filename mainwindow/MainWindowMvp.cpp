// The emergency class entry on the main window: the caption's entry button, the urgent notice and the class list.
#include "MainWindow.h"

#include "CefView.h"
#include "DialogUrgentMode.h"
#include "MVPClassWidget.h"
#include "MvpEntry.h"
#include "Ui_MainWindow.h"
#include "reportLog.h"

#include <QStackedWidget>

namespace {

// The id is read as Latin-1, so it must stay plain ASCII; wider text belongs in message.
void qosEvent(const char* id, const QString& message = QString())
{
    reportLog::qos(QString::fromLatin1(id), message);
}

} // namespace

// Call this once per window: connect adds a further connection on each call, so a second one would
// run every handler and report twice.
void MainWindow::initMvpEntry()
{
    MvpEntry* entry = MvpEntry::shared();
    connect(
        entry, &MvpEntry::signal_MvpNormalEntry, this,
        [this](bool normal) {
            // Reports only the change from off to on: true followed by true reports once, while
            // true, false, true reports twice. The comparison needs the old value, so mIsNormal is
            // overwritten after it.
            if (normal && normal != mIsNormal)
                qosEvent("app_MVP_normalShow");
            // Stored even while the button has to stay hidden, because onMvpExitClass later
            // restores the button from it.
            mIsNormal = normal;
            const bool show = normal && !mMVPClassWidget && !mInClass;
            ui->btn_mvp_enter->setVisible(show);
            ui->btn_mvp_enter->setEnabled(show);
        },
        Qt::QueuedConnection);
    connect(
        ui->btn_mvp_enter, &QPushButton::clicked, this, [this] { onMvpEnterClicked("app_MVP_normalBtnClicked"); },
        Qt::QueuedConnection);
    connect(
        entry, &MvpEntry::signal_MvpUrgentMode, this,
        [this](bool urgent, QString note) {
            if (urgent && urgent != mIsUrgent)
                qosEvent("app_MVP_urgentShow");
            mIsUrgent = urgent;
            // The note has to be in place before the refresh, which may show the notice and reads
            // mUrgentNote for its text.
            mUrgentNote = note;
            _updateDialogMvpNoticeStatus();
        },
        Qt::QueuedConnection);
    connect(this, &MainWindow::signal_exitClass, this, &MainWindow::onMvpExitClass, Qt::QueuedConnection);
    // Captures only this and is copied into the three lambdas below, so it may go out of scope
    // when initMvpEntry returns.
    const auto entering = [this](const char* event) {
        qosEvent(event);
        _updateMvpStatusWhenEnterClass();
    };
    connect(this, &MainWindow::signal_ShowWebClassUI, this, [entering] { entering("app_MVP_signal_ShowWebClassUI"); });
    connect(this, &MainWindow::signal_ShowNAClassUI, this, [entering] { entering("app_MVP_signal_ShowNAClassUI"); });
    connect(
        this, &MainWindow::signal_browserOnNewTab, this, [entering] { entering("app_MVP_signal_browserOnNewTab"); });
    // Listening first, so that not even a switch answered at once is missed. The loop and the current child
    // before the poll, so the start task runs before the first poll cycle.
    entry->initMvp();
    entry->queryMvpEntry();
}

void MainWindow::_updateMvpStatusWhenEnterClass()
{
    // Set before the refresh below, which hides the notice because of this flag.
    mInClass = true;
    ui->btn_mvp_enter->hide();
    ui->btn_mvp_enter->setEnabled(false);
    _updateDialogMvpNoticeStatus();
}

void MainWindow::onMvpExitClass()
{
    // The flag is set only by onMvpEnterClassRoom, so leaving a class that was entered another way
    // is not reported here.
    if (mEnterFromMvp) {
        qosEvent("app_MVP_signal_exitClass");
        mEnterFromMvp = false;
    }
    // The list must be gone and mInClass cleared before the last call, since either of them would
    // keep an urgent notice hidden.
    _destorySubView_MVPClass();
    mInClass = false;
    // mIsNormal may have changed during the class; its latest value decides whether the button
    // returns.
    ui->btn_mvp_enter->setVisible(mIsNormal);
    ui->btn_mvp_enter->setEnabled(mIsNormal);
    _updateDialogMvpNoticeStatus();
}

// Decides afresh from the window's current state, so it can be called after any change. One
// blocking condition is enough: with mIsUrgent true and mInClass true the notice is hidden, and
// once mInClass is false it may show again.
void MainWindow::_updateDialogMvpNoticeStatus()
{
    if (isMinimized() || isHidden() || !mIsUrgent || mMVPClassWidget || mInClass || mDialogShowing) {
        if (mDialogNotice)
            mDialogNotice->hide();
        return;
    }
    _showDialogNotice(true);
}

void MainWindow::_showDialogNotice(bool show)
{
    // The notice is built on first showing; a request to hide never creates one.
    if (show && !mDialogNotice)
        _createDialogNotice();
    if (!mDialogNotice)
        return;
    if (!show) {
        mDialogNotice->hide();
        return;
    }
    // A visible notice is not laid out again, so repeated urgent signals leave it undisturbed; a
    // changed note is used at the next showing.
    if (mDialogNotice->isVisible())
        return;
    mDialogNotice->ShowLayout_Loginotice(mUrgentNote);
    mDialogNotice->show();
}

void MainWindow::_createDialogNotice()
{
    if (mDialogNotice)
        return;
    mDialogNotice = new DialogUrgentMode(this);
    qosEvent("app_MVP_createDialogNotice");
    _moveDialogMvpNotice();
    connect(
        mDialogNotice, &DialogUrgentMode::signal_btnEnterClassroom, this,
        [this] { onMvpEnterClicked("app_MVP_goToClassroomBtnClicked"); }, Qt::QueuedConnection);
}

void MainWindow::_moveDialogMvpNotice()
{
    if (!mDialogNotice)
        return;
    // Centres the notice across the window and shifts it down by the caption. For a window at
    // (100, 50) of 1000 x 700, a caption of 60 and a notice of 400 x 300 it moves to (400, 310).
    const QRect g = geometry();
    mDialogNotice->move(g.x() + (g.width() - mDialogNotice->width()) / 2,
        g.y() + ui->caption->height() + (g.height() - mDialogNotice->height()) / 2);
}

void MainWindow::_destroyDialogNotice()
{
    if (!mDialogNotice)
        return;
    qosEvent("app_MVP_destroyDialogNotice");
    mDialogNotice->deleteLater();
    // Cleared at once, although the object lives until the event loop deletes it, so the next
    // showing builds a new notice.
    mDialogNotice = nullptr;
}

void MainWindow::onMvpEnterClicked(const char* event)
{
    qosEvent(event);
    ui->btn_mvp_enter->hide();
    ui->btn_mvp_enter->setEnabled(false);
    if (mDialogNotice)
        mDialogNotice->hide();
    _createSubView_MVPClass();
    qosEvent("app_MVP_schedulePageShow");
}

void MainWindow::_createSubView_MVPClass()
{
    // At most one list exists. Callers that want a fresh one must destroy the old one first, or
    // this returns without doing anything.
    if (mMVPClassWidget)
        return;
    slot_swtichToSubView(SubView_EnteringClass);
    mMVPClassWidget = new MVPClassWidget(this);
    qosEvent("app_MVP_createSubView_MVPClass",
        QStringLiteral("mIsNormal: %1, mIsUrgent: %2").arg(int(mIsNormal)).arg(int(mIsUrgent)));
    // Unlike the connections below, this one is not queued, so the list can be replaced while it
    // is still emitting. That works because _destorySubView_MVPClass uses deleteLater, not delete.
    connect(mMVPClassWidget, &MVPClassWidget::signal_choosechild_ok, this, [this] {
        qosEvent("app_MVP_signal_choosechild_ok");
        _destorySubView_MVPClass();
        _createSubView_MVPClass();
    });
    connect(
        mMVPClassWidget, &MVPClassWidget::signal_MVPClassBackBtnClicked, this,
        [this] {
            qosEvent("app_MVP_signal_MVPClassBackBtnClicked");
            _destorySubView_MVPClass();
            if (mCefView)
                subViewStack()->setCurrentWidget(mCefView);
            _showDialogNotice(mIsUrgent);
            ui->btn_mvp_enter->show();
            ui->btn_mvp_enter->setEnabled(true);
        },
        Qt::QueuedConnection);
    connect(
        mMVPClassWidget, &MVPClassWidget::signal_refreshBtn, this,
        [this] {
            _destorySubView_MVPClass();
            _createSubView_MVPClass();
            qosEvent("app_MVP_refresh_MVPClassWidget");
        },
        Qt::QueuedConnection);
    connect(mMVPClassWidget, &MVPClassWidget::signal_enterClassRoom, this, &MainWindow::onMvpEnterClassRoom,
        Qt::QueuedConnection);
    subViewStack()->addWidget(mMVPClassWidget);
    subViewStack()->setCurrentWidget(mMVPClassWidget);
}

void MainWindow::_destorySubView_MVPClass()
{
    if (!mMVPClassWidget)
        return;
    qosEvent("app_MVP_destorySubView_MVPClass");
    // removeWidget only takes the page out of the stack and does not delete it, hence the
    // deleteLater that follows.
    subViewStack()->removeWidget(mMVPClassWidget);
    mMVPClassWidget->deleteLater();
    mMVPClassWidget = nullptr;
    if (mCefView)
        subViewStack()->setCurrentWidget(mCefView);
}

void MainWindow::onMvpEnterClassRoom(QString classId)
{
    qosEvent("app_MVP_signal_enterClassRoom", QStringLiteral("classId: %1").arg(classId));
    mEnterFromMvp = true;
    if (mDialogNotice)
        mDialogNotice->hide();
    _destorySubView_MVPClass();
    ui->btn_mvp_enter->hide();
    ui->btn_mvp_enter->setEnabled(false);
    // Has to follow the removal of the list, which makes mCefView the current page and would
    // otherwise undo this switch.
    slot_swtichToSubView(SubView_EnteringClass);
    MvpEntry::shared()->enterClassRoom(classId);
}
