/*
 * Runs the classroom screen: it builds the widgets, places them for a given window size and
 * answers the buttons for help, theme, line switching and the local camera. What a press does
 * depends on shared state, namely the time to the class's start or end and the current camera
 * status. Help goes on to the help manager, which works on the same student status object as the
 * screen. Message boxes and popups are mostly made on first use and kept, while the notices about
 * the approaching class start are made anew and free themselves through their signals.
 */
#include "ClassRoom.h"

#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "ClassSignalLink.h"
#include "DialogMessageBox.h"
#include "DialogThemeMessageBox.h"
#include "ForbidTheme.h"
#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "ProjectDemoPopWidget.h"
#include "RemoteCameraMaskWidget.h"
#include "RoomAuthWorker.h"
#include "SwitchWidget.h"
#include "ThemeManager.h"
#include "ThemeWidget.h"
#include "Ui_ClassRoom.h"
#include "reportLog.h"

#include <QDebug>
#include <QPointer>

namespace {

constexpr qint64 HelpBeforeStartMs = 120000; // help may be asked from two minutes before the start
constexpr qint64 HelpAfterEndMs = 180001; // ... to three minutes after the end
constexpr int ForbidThemeMs = 3000;
// Both count back from the class start: the theme notice is due 15 seconds ahead, and with less
// than 5 seconds left tipsWidget works with two notices instead of one.
constexpr qint64 TipsLeadMs = 15000;
constexpr qint64 TipsLastMs = 5000;

QString roundButtonStyle(const char* image, const char* iconSize)
{
    return QStringLiteral("background-color: rgba(87, 59, 163, 1);border-radius: 20px;border-color: rgba(160, 133, "
                          "235, 1);border-width: 3px;border-style: solid;qproperty-icon: url(%1);"
                          "qproperty-iconSize: %2;")
        .arg(QLatin1String(image), QLatin1String(iconSize));
}

// Sizes are set in pixels because the constructor later reads them back with pixelSize(), which
// gives -1 for a font set in points.
void setPixelSize(QWidget* widget, int pixelSize)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}

} // namespace

ClassRoom::ClassRoom(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui_ClassRoom)
{
    ui->setupUi(this);
    setCursor(Qt::ArrowCursor);

    // The manager keeps a reference to m_studentHelp, so both sides see one status. Whoever
    // changes it from outside has to call refreshStudentHelpStatus for the popups to follow.
    m_classHelpManager = new ClassHelpManager(this, ui->pushButtonHelp, m_studentHelp);

    m_starNum = 0;
    starNumberChanged(false);

    // Has to run before the connections and the first layout below: it creates the chat box and
    // the demo tip that they dereference.
    initWidget();
    setStyle();
    m_signalLink = new ClassSignalLink(this, ui->stackedPPTWidget, [this] { ParlixSDkWrapper::Reconnect(this); });
    connect(m_signalLink, &ClassSignalLink::noticeChanged, this, &ClassRoom::signal_signalLinkNotice);

    connect(m_projectDemoPopWidget->closeButton(), &QPushButton::clicked, this, &ClassRoom::slot_closeButton_clicked);
    connect(ui->pushButtonRefresh, &QPushButton::clicked, this, &ClassRoom::slot_btnRefresh_clicked);
    connect(ui->pushButtonHelp, &QPushButton::clicked, this, &ClassRoom::slot_btnHelp_clicked);
    connect(ui->pushButtonSwitch, &QPushButton::clicked, this, &ClassRoom::slot_btnSwitch_clicked);
    connect(ui->pushButtonTheme, &QPushButton::clicked, this, &ClassRoom::slot_btnTheme_clicked);
    // Direct connections run in the order they were made, so the leave handler runs before the
    // next connection disables the button. Both react to the press, not to the release.
    connect(ui->btnLeaveRoom, &QPushButton::pressed, this, &ClassRoom::slot_btnLeaveRoom_clicked);
    // The leave starts once: the button stays disabled for the life of the screen.
    connect(ui->btnLeaveRoom, &QPushButton::pressed, this, [this] { ui->btnLeaveRoom->setEnabled(false); });
    connect(ui->PPTWidget, &CustomPPTWidget::PPTLineToTeacher, this, &ClassRoom::onPPTLineToTeacher);
    connect(ui->PPTWidget, &CustomPPTWidget::signal_slideLoadFailed, this, &ClassRoom::onSlideLoadFailed);
    // A direct connection runs the slot in the emitting thread, before the emit returns.
    connect(this, &ClassRoom::signal_getDeviceList, this, &ClassRoom::slot_getDeviceListInfo, Qt::DirectConnection);
    connect(this, &ClassRoom::signal_enterClassResult, this, &ClassRoom::slot_enterClassResult);
    connect(ui->noPPTWidget, &CustomNoPPTWidget::slot_ReloadPPTBtn, this, &ClassRoom::onReloadPPTBtn);
    connect(&m_tobrinQueryTimer, &QTimer::timeout, this, &ClassRoom::slot_tobrinQuery);
    // The teacher's video watch: armed by the first frame, looked at when it runs out (queued, as the frames are).
    m_remoteVideoTimer.setSingleShot(true);
    connect(
        &m_remoteVideoTimer, &QTimer::timeout, this, &ClassRoom::slot_checkBZRemoteVideoClose, Qt::QueuedConnection);
    m_helpInfoTimer.setSingleShot(true);
    connect(&m_helpInfoTimer, &QTimer::timeout, this, &ClassRoom::onHelpInfoTimeout);
    m_themeTipsTimer.setSingleShot(true);
    connect(&m_themeTipsTimer, &QTimer::timeout, this, &ClassRoom::tipsWidget);

    // Taken after setStyle, so these are the sizes it gave the title labels.
    m_baseFontClass = ui->labelClass->font().pixelSize();
    m_baseFontLevel = ui->labelLevel->font().pixelSize();
    m_baseFontUnit = ui->labelUnit->font().pixelSize();
    m_baseFontNoPPT = ui->noPPTWidget->m_noClassLabel->font().pixelSize();

    for (QWidget* page : { static_cast<QWidget*>(ui->PPTWidget), static_cast<QWidget*>(ui->PPTProjectDemo),
             static_cast<QWidget*>(ui->noPPTWidget) }) {
        if (page->parentWidget() != ui->stackedPPTWidget)
            page->setParent(ui->stackedPPTWidget);
    }

    // Both camera masks must exist before setWidgetPosition is called below, which moves them
    // without a null check.
    m_cameraMaskWidget = new CCameraMaskWidget(ui->widgetMainArea);
    m_cameraMaskWidget->addShowBtnAttachWidget(ui->localDefault);
    m_cameraMaskWidget->addShowBtnAttachWidget(ui->localOpengl);
    connect(m_cameraMaskWidget, &CCameraMaskWidget::signal_openCamera, this, &ClassRoom::slot_btnOpenVideo_clicked);
    connect(m_cameraMaskWidget, &CCameraMaskWidget::signal_setCamera, this,
        [this] { slot_btnSetting_clicked(false, false); });

    m_remoteCameraMaskWidget = new RemoteCameraMaskWidget(ui->widgetMainArea);
    m_remoteCameraMaskWidget->hide();

    if (parentWidget())
        resize(parentWidget()->size());
    setWidgetPosition(size());

    deleteStudentAndTeacherPhoto();

    // The handlers are connected before the key widgets are handed over, so a signal raised during
    // that call already reaches the screen.
    ThemeManager* skins = ThemeManager::getInstance();
    connect(skins, &ThemeManager::signal_setThemeStyle, this, &ClassRoom::slot_changeTheme);
    connect(skins, &ThemeManager::signal_updatingTheme, this, &ClassRoom::slot_updatingTheme);
    connect(this, &ClassRoom::signal_updateThemeFinished, this, &ClassRoom::slot_setForceTheme);
    connect(skins, &ThemeManager::signal_skinningProcess, this, &ClassRoom::slot_skinningProgress);
    connect(skins, &ThemeManager::signal_defaultTheme, this, &ClassRoom::slot_defaultTheme);
    connect(skins, &ThemeManager::signal_themeLoadError, this, &ClassRoom::slot_themeLoadError);
    initKeyWidgets();
    skins->setKeyWidgets(m_keyWidgets);

    m_forbidTheme = new ForbidTheme(this);
    m_forbidTheme->hide();
}

ClassRoom::~ClassRoom()
{
    // A room authorization still outstanding is released by its worker, whose thread then ends.
    if (m_roomAuthWorker)
        m_roomAuthWorker->screenGone();
    OrvaleWrapper::DestroyCore();
    releaseSlideCache(true);
    deleteStudentAndTeacherPhoto();
    slot_leaveClassResult();
    // The dialogs still there go with the frame, after this body: their destroyed signals must not reach the
    // screen's handlers, which would run on a screen already half destroyed.
    for (QObject* child : children())
        disconnect(child, &QObject::destroyed, this, nullptr);
    delete ui;
}

// Can be called again: the chat box and the demo tip are created only if missing, while the pages
// go back to their starting state.
void ClassRoom::initWidget()
{
    ui->noPPTWidget->setNoClassText();
    ui->noPPTWidget->update();
    ui->stackedPPTWidget->setCurrentWidget(ui->noPPTWidget);
    ui->localDefault->SetIsTeacher(false);
    ui->remoteDefault->SetIsTeacher(true);
    ui->helpInfoWidget->hide();
    if (!m_chatBox)
        m_chatBox = new ChatBox(ui->widgetMainArea);
    if (!m_projectDemoPopWidget)
        m_projectDemoPopWidget = new ProjectDemoPopWidget(this);
    m_projectDemoPopWidget->hide();
    m_projectDemoPopWidget->setEnabled(false);
    ui->stackedWidgetLocalVideo->setCurrentWidget(ui->localDefault);
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
}

void ClassRoom::setStyle()
{
    using namespace ResourceNames;
    setPixelSize(ui->labelClass, 28);
    setPixelSize(ui->labelLevel, 20);
    setPixelSize(ui->labelUnit, 20);
    ui->pushButtonRefresh->setStyleSheet(roundButtonStyle(ButtonRefresh, "24px 24px"));
    ui->pushButtonHelp->setStyleSheet(roundButtonStyle(ButtonFireman, "24px 24px"));
    ui->pushButtonSwitch->setStyleSheet(roundButtonStyle(ButtonSwitch, "25px 26px"));
    ui->pushButtonTheme->setStyleSheet(roundButtonStyle(ButtonTheme, "25px 26px"));
}

// Places everything from one size: the slide at the left, the two videos stacked beside it and the
// chat at the right. The chat column is kept near a fixed width; the slide and videos shrink when
// the window is too narrow, and the content narrows when it is too wide.
void ClassRoom::setWidgetPosition(QSize size)
{
    // Every size is clamped at 0: a window too small for the chrome leaves empty areas, never negative ones.
    const QMargins margins = ui->rootLayout->contentsMargins();
    const int usable = qMax(0, size.width() - margins.left() - margins.right());
    const int chrome = ui->topHorizontalWidget->height() + ui->titleHorizontalWidget->height()
        + ui->verticalSpacerTop->sizeHint().height() + ui->verticalSpacerTitle->sizeHint().height();
    // o is the height left for the main area. t, twice that, is the width of slide and videos
    // together, and g, one hundredth of t, is the gap. A height of 600 gives t = 1200 and g = 12.
    int o = qMax(0, size.height() - 10 - margins.top() - margins.bottom() - chrome);
    int t = static_cast<int>(2.0 * o);
    int g = static_cast<int>(t * 0.01);
    const int rest = usable - t - g;
    int content = usable;
    // Surplus width is not given to the chat: with o = 600 and 1600 usable, rest is 388, content
    // becomes 1212 + 276 = 1488 and the chat is 269 wide. A rest from 266 to 276 is used as it is.
    if (rest >= 277) {
        content = t + g + 276;
    } else if (rest <= 265) {
        // Too narrow: the width now decides the height. With o = 600 and 1300 usable, t becomes
        // 1300 - 12 - 266 = 1022, o 511 and g 10, which leaves the chat 1300 - 1032 - 7 = 261.
        t = qMax(0, usable - g - 266);
        o = static_cast<int>(0.5 * t);
        g = static_cast<int>(t * 0.01);
    }
    // The slide keeps a 4:3 shape: 600 high is 800 wide.
    const int slide = static_cast<int>(o * 1.3333333333333333);
    ui->stackedPPTWidget->setGeometry(0, 0, slide, o);

    // The videos fill what t leaves beside the slide. For o = 600 they start at 811, are 389 wide
    // and 294 high.
    const int videoX = slide - 1 + g;
    const int videoWidth = qMax(0, t - videoX);
    const int videoHeight = qMax(0, (o - g) / 2);
    ui->stackedWidgetRemoteVideo->setGeometry(videoX, 0, videoWidth, videoHeight);
    // Anchored to the bottom edge, so the rounding of the halved height ends up in the gap between
    // the two videos, not below them.
    ui->stackedWidgetLocalVideo->setGeometry(videoX, o - videoHeight, videoWidth, videoHeight);

    const int chatWidth = qMax(0, content - t - g - 7);
    const int chatHeight = qMax(0, o - 8);
    m_chatBox->setChatBoxWH(chatWidth, chatHeight);
    // The offsets leave the chat 4 pixels free at the top, the bottom and the right: 1215 + 269 =
    // 1484 in a content width of 1488.
    m_chatBox->setGeometry(t + g + 3, 4, chatWidth, chatHeight);

    ui->contentWidget->setMinimumSize(content, chrome + o);
    ui->contentWidget->setFixedSize(content, chrome + o);
    // Reads the chat's geometry, so it must follow the setGeometry call above.
    ui->widgetMainArea->setRoundedRect(m_chatBox->geometry());

    const QSize slideArea = ui->stackedPPTWidget->size();
    ui->PPTWidget->setPPTWidgetWH(slideArea.width(), slideArea.height());
    ui->PPTProjectDemo->setPPTWidgetWH(slideArea.width(), slideArea.height());

    // The tip is placed in the screen's coordinates: the content's place follows from the layout.
    ui->rootLayout->activate();
    const QPoint below = ui->stackedPPTWidget->mapTo(this, QPoint(0, slideArea.height() - 1));
    const int spare = slideArea.width() - m_projectDemoPopWidget->width();
    // A tip narrower than the slide is centred under it: slide 800 and tip 300 leave 500, so it
    // moves 250 to the right. A wider one starts at the slide's left edge.
    if (spare >= -1)
        m_projectDemoPopWidget->move(below.x() + spare / 2, below.y() + 2);
    else
        m_projectDemoPopWidget->move(below.x(), below.y() + 2);

    m_cameraMaskWidget->setGeometry(ui->stackedWidgetLocalVideo->geometry());
    m_remoteCameraMaskWidget->setGeometry(ui->stackedWidgetRemoteVideo->geometry());

    CustomNoPPTWidget* page = ui->noPPTWidget;
    const QSize label = page->m_noClassLabel->size();
    const int labelY = static_cast<int>(slideArea.height() * 0.62);
    const QRect labelRect((slideArea.width() - label.width()) / 2, labelY, label.width(), label.height());
    // The three messages share one rectangle, 62 percent down the slide; the reload button is
    // centred with its top 50 pixels below theirs.
    for (QLabel* message : { page->m_noClassLabel, page->m_loadingLabel, page->m_errorLabel })
        message->setGeometry(labelRect);
    page->m_reloadButton->setGeometry((slideArea.width() - 120) / 2, labelY + 50, 120, 40);

    // The theme picker covers the whole screen and exists only after it has first been opened, so
    // a resize has to allow for none.
    if (m_themeWidget)
        m_themeWidget->setGeometry(0, 0, width(), height());
}

void ClassRoom::slot_closeButton_clicked()
{
    reportLog::localUIClicked(QStringLiteral("close_PPTProjectDemoTipsWidget"));
    // Records that the student closed the tip, in addition to hiding it.
    m_projectDemoTipsClosed = true;
    m_projectDemoPopWidget->hide();
    m_projectDemoPopWidget->setEnabled(false);
}

void ClassRoom::slot_btnRefresh_clicked()
{
    reportLog::localUIClicked(QStringLiteral("refresh_class"));
    reFreshClassRoom();
}

void ClassRoom::slot_btnHelp_clicked()
{
    // Runs from the event loop, after the click has been handled.
    QTimer::singleShot(0, this, &ClassRoom::showHelpOrNotice);
}

void ClassRoom::showHelpOrNotice()
{
    // The time is negative before the start: at -130000 it is too early, while at exactly -120000
    // help is already allowed.
    const bool tooEarly = timeToStartClass() < -HelpBeforeStartMs;
    // The time is positive after the end. With the limit at 180001, a press exactly 180000 ms
    // after the end still gets through.
    const bool tooLate = timeToEndClass() >= HelpAfterEndMs;
    if (!tooEarly && !tooLate) {
        m_classHelpManager->showUI();
        return;
    }
    // One box serves both cases, so its text is set again at each use, while the button captions
    // are set once.
    if (!m_helpTimeMessageBox) {
        m_helpTimeMessageBox = new DialogMessageBox(this);
        m_helpTimeMessageBox->setBtnText(QString(), QStringLiteral("确认"));
    }
    if (tooEarly)
        m_helpTimeMessageBox->setText(
            QStringLiteral("上课时间还没到，宝贝只能在开始"), QStringLiteral("上课时发送帮助请求哦~"));
    if (tooLate)
        m_helpTimeMessageBox->setText(QStringLiteral("上课时间已过，"), QStringLiteral("宝贝不能发送帮助请求了..."));
    m_helpTimeMessageBox->show();
}

void ClassRoom::slot_btnSwitch_clicked()
{
    reportLog::localUIClicked(QStringLiteral("switchFlash"));
    if (!m_switchWidget) {
        m_switchWidget = new SwitchWidget(this, ui->pushButtonSwitch);
        connect(m_switchWidget, &SwitchWidget::signal_pushButton_Flash, this, &ClassRoom::slot_switchFlash_clicked);
    }
    // The popup opens from the event loop, after the click is done; the guarded pointer covers its
    // being destroyed in between.
    QPointer<SwitchWidget> popup = m_switchWidget;
    QTimer::singleShot(0, this, [popup] {
        if (popup)
            popup->show();
    });
}

// During class time the picker stays shut and a short notice appears instead; outside it the
// picker opens and the check for the approaching start begins.
void ClassRoom::slot_btnTheme_clicked()
{
    if (isNowClassTime()) {
        reportLog::qos(QStringLiteral("app_theme_slot_btnTheme_clicked"), QStringLiteral("isNowClassTime"));
        if (!m_forbidTheme)
            m_forbidTheme = new ForbidTheme(this);
        // A press while the notice is up changes nothing, so repeated presses do not keep it on
        // the screen longer.
        if (!m_forbidTheme->isHidden())
            return;
        m_forbidTheme->move((width() - m_forbidTheme->width()) / 2, 50);
        m_forbidTheme->show();
        m_forbidTheme->raise();
        // One timer is kept for the notice, so its handler is connected once.
        if (!m_forbidThemeTimer) {
            m_forbidThemeTimer = new QTimer(this);
            m_forbidThemeTimer->setSingleShot(true);
            connect(m_forbidThemeTimer, &QTimer::timeout, this, [this] {
                if (m_forbidTheme)
                    m_forbidTheme->close();
                m_forbidThemeTimer->stop();
            });
        }
        m_forbidThemeTimer->start(ClassRoomClock::delay(ForbidThemeMs));
        qDebug() << "-------timeToStartClass" << timeToStartClass();
        return;
    }
    qDebug() << "-------slot_btnTheme_clicked";
    // The picker receives the category list only when it is created; later presses show the same
    // widget again, fitted to the current screen size.
    if (!m_themeWidget)
        m_themeWidget = new ThemeWidget(m_themeCategoryList, this);
    m_themeWidget->setGeometry(0, 0, width(), height());
    m_themeWidget->show();
    m_themeWidget->raise();
    reportLog::qos(QStringLiteral("app_theme_slot_btnTheme_clicked"), QStringLiteral("themeWidget show"));
    // Called once the picker exists, because the notice keeps a pointer to it in order to close
    // it.
    tipsWidget();
}

// Warns a student who is choosing a theme that class is about to begin. The time is negative
// before the start and splits into three cases: more than 15 seconds left waits, 15 to 5 seconds
// shows one notice that changes its text at the start, and less than 5 seconds uses two notices.
// Once the class has begun it does nothing.
void ClassRoom::tipsWidget()
{
    const qint64 d = timeToStartClass();
    reportLog::qos(QStringLiteral("app_theme_tipsWidget"), QStringLiteral("timeToStartClass: %1").arg(-d));
    qDebug() << "-------timeToStartClass" << -d;
    if (d >= 0)
        return;
    // Guarded, because the notice can outlive the picker it is meant to close.
    const QPointer<ThemeWidget> picker = m_themeWidget;
    const auto closePicker = [picker] {
        if (picker)
            picker->close();
    };
    const QString soon = QStringLiteral("就要上课了,之后再更换皮肤吧");
    const QString begun = QStringLiteral("上课时间已到，下次早点来教室再更换皮肤吧");
    // With 60 seconds left the timer is set for 45 seconds and then calls this method again. At
    // exactly 15 seconds the test fails and the notice is shown; if the timer fires a little
    // early, it is simply set again for the remainder.
    if (d < -TipsLeadMs) {
        qDebug() << "--------tipsWidget";
        // One notice pending at most, however often the picker opens.
        m_themeTipsTimer.start(ClassRoomClock::delay(-d - TipsLeadMs));
        return;
    }
    auto* atStart = new QTimer(this);
    atStart->setSingleShot(true);
    auto* notice = new DialogThemeMessageBox(this);
    notice->setText(soon);
    if (d <= -TipsLastMs) {
        // One notice: closed by its button or its count-down; at the start it tells that the class has begun.
        const auto finish = [notice, atStart, closePicker] {
            // Closing the notice also ends the wait for the start, so the notice does not come
            // back when the class begins.
            atStart->stop();
            atStart->deleteLater();
            notice->close();
            // Deferred, because this runs inside a signal of the notice itself.
            notice->deleteLater();
            closePicker();
        };
        connect(notice, &DialogThemeMessageBox::signal_clickedBtn, this, finish);
        connect(notice, &DialogThemeMessageBox::signal_countdownFinish, this, finish);
        // The notice is the context, so the connection ends with it. The timer is only stopped
        // here; finish frees it when the notice is closed.
        connect(atStart, &QTimer::timeout, notice, [notice, atStart, begun] {
            atStart->stop();
            notice->setText(begun);
            notice->show();
        });
    } else {
        // Less than five seconds left: the first notice's count-down only closes it; a second notice follows at
        // the start.
        qDebug() << "--------------time < 5000";
        // Each handler may find the other's object already deleted: the timer is freed once it has
        // fired, and the first notice once it has been clicked. Guarded pointers tell them so.
        const QPointer<DialogThemeMessageBox> first = notice;
        const QPointer<QTimer> pending = atStart;
        connect(notice, &DialogThemeMessageBox::signal_clickedBtn, this, [notice, pending, closePicker] {
            notice->close();
            notice->deleteLater();
            closePicker();
            // A student who has clicked the first notice away gets no second one.
            if (pending)
                pending->stop();
        });
        connect(atStart, &QTimer::timeout, this, [this, first, atStart, closePicker, begun] {
            atStart->stop();
            atStart->deleteLater();
            auto* second = new DialogThemeMessageBox(this);
            second->setText(begun);
            connect(second, &DialogThemeMessageBox::signal_clickedBtn, this, [second, closePicker] {
                second->close();
                second->deleteLater();
                closePicker();
            });
            // If nobody clicks, the count-down of the second notice also frees the first, which
            // its own count-down had only closed.
            connect(second, &DialogThemeMessageBox::signal_countdownFinish, this, [second, first, closePicker] {
                second->close();
                second->deleteLater();
                if (first)
                    first->deleteLater();
                closePicker();
            });
            second->show();
        });
    }
    // Started after the handlers are connected. The delay is positive, since a start already
    // reached returned above: a time of -12000 waits 12000 ms.
    atStart->start(ClassRoomClock::delay(-d));
    notice->show();
}

void ClassRoom::onPPTLineToTeacher(QString PPTLine)
{
    sendPPTDrawLine(PPTLine);
    reportLog::slotHit(QStringLiteral("PPTLineToTeacher"));
}

// Steps the camera through its states. The new status is stored before the wrapper is called, so
// an answer arriving during the call meets the new state rather than the old one.
void ClassRoom::slot_btnOpenVideo_clicked()
{
    switch (m_videoStatus) {
    // Nothing has to be closed through the wrapper here, so the status goes straight to closed and
    // the signal for a finished close is emitted at once.
    case DEVICE_STATUS_UNAVAILABLE:
        reportLog::localUIClicked(QStringLiteral("close_local_video_hotplug"));
        m_videoStatus = DEVICE_STATUS_CLOSED;
        emit signal_Waiting_CloseVideo_Finished();
        m_cameraMaskWidget->refreshUIByDeviceStatus(DEVICE_STATUS_CLOSED);
        break;
    // Closing goes through an intermediate state, in which further presses are ignored.
    case DEVICE_STATUS_OPEN:
        reportLog::localUIClicked(QStringLiteral("close_local_video"));
        m_videoStatus = DEVICE_STATUS_CLOSING;
        m_cameraMaskWidget->refreshUIByDeviceStatus(DEVICE_STATUS_CLOSING);
        OrvaleWrapper::CloseVideoLocal();
        break;
    // Opening begins by asking for the device list; the camera is not opened in this method.
    case DEVICE_STATUS_CLOSED:
        reportLog::localUIClicked(QStringLiteral("open_local_video"));
        m_videoStatus = DEVICE_STATUS_OPEN_ASKED;
        m_cameraMaskWidget->refreshUIByDeviceStatus(DEVICE_STATUS_OPEN_ASKED);
        OrvaleWrapper::GetDeviceList();
        break;
    default: // waiting for the lists, opening or closing: the press changes nothing
        break;
    }
}
