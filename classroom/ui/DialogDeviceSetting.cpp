/*
 * Runs the device settings dialog, with a page each for microphone, camera and speaker behind
 * three tabs. The constructor builds the form, puts the pages into the stack, gives the first two
 * their current devices and leaves the device list request to the event loop. Device lists, camera
 * results and preview frames come in through the slots and captureVideoDataSetting and go on to
 * the pages. The OK button makes onEnsure read the chosen devices back from the pages and emit
 * them; the caption's close button emits a cancel instead.
 */
#include "DialogDeviceSetting.h"

#include "ClassroomUiResources.h"
#include "DeviceStatus.h"
#include "OrvaleWrapper.h"
#include "ResourceNames.h"
#include "SettingMicrophone.h"
#include "SettingSpeaker.h"
#include "SettingVideo.h"
#include "WindowHandler.h"
#include "reportLog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

DialogDeviceSetting::DialogDeviceSetting(
    QWidget* parent, const DeviceBase& camera, const DeviceBase& mic, bool isCamError, bool isMicError)
    : CDialogBase(parent)
{
    ClassroomUiResources::init();
    // Has to come first: the window handler takes m_rootLayout and the pages go into m_stack, and
    // both are null until buildForm has run.
    buildForm();
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::Tool);
    m_handler = new WindowHandler(this, m_rootLayout, WindowHandler::AttachPopWindow);
    m_handler->setWindowFramelessFlags(0, false);
    // The signal goes out after close(), and no devices are read on this way out.
    connect(m_handler, &WindowHandler::closeClicked, this, [this] {
        close();
        emit signal_cancelSetting();
    });

    m_mic = new SettingMicrophone(this);
    m_video = new SettingVideo(this);
    m_speaker = new SettingSpeaker(this);
    m_stack->addWidget(m_mic);
    m_stack->addWidget(m_video);
    m_stack->addWidget(m_speaker);
    m_stack->setCurrentWidget(m_mic);
    // setChecked() does not emit clicked, so the page is chosen separately above and no tab switch
    // is reported.
    m_tabMic->setChecked(true);
    connect(m_tabMic, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("setting_switch_to_mic"));
        m_stack->setCurrentWidget(m_mic);
        // Stops the speaker page's sound when the user moves to another page; the speaker tab's
        // own handler has no such call.
        m_speaker->stopPlaySound();
    });
    connect(m_tabSpeaker, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("setting_swtich_to_speaker"));
        m_stack->setCurrentWidget(m_speaker);
    });
    connect(m_tabVideo, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("setting_switch_to_cam"));
        m_stack->setCurrentWidget(m_video);
        m_speaker->stopPlaySound();
    });

    m_mic->setCurrentId(mic);
    m_video->setCurrentId(camera);

    // Built and shown before the first request goes out.
    QTimer::singleShot(0, this, [this, isCamError, isMicError] {
        // Set before the request, so that a result handled during the call would not be
        // overwritten by the asked state.
        m_video->SetVideoStatus(DEVICE_STATUS_OPEN_ASKED);
        OrvaleWrapper::GetDeviceList();
        // A camera error alone moves to the video tab; with a microphone error, alone or together
        // with it, the microphone page stays in front. click() also checks the tab and runs its
        // handler, so the switch is reported like a user's.
        if (isCamError && !isMicError)
            m_tabVideo->click();
    });
    connect(m_ensure, &QPushButton::clicked, this, &DialogDeviceSetting::onEnsure);
}

DialogDeviceSetting::~DialogDeviceSetting() = default;

// Creates the layouts, tabs, empty stack and OK button and stores the ones the constructor needs.
// It connects no signals: the constructor does that once the pages exist.
void DialogDeviceSetting::buildForm()
{
    setFixedSize(615, 460);
    setWindowTitle(QStringLiteral("DialogDeviceSetting"));
    m_rootLayout = new QVBoxLayout(this);
    m_rootLayout->setObjectName(QStringLiteral("rootLayout"));
    m_rootLayout->setSpacing(0);
    m_rootLayout->setContentsMargins(0, 15, 15, 30);
    auto* verticalWidget = new QWidget(this);
    verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
    auto* verticalLayout = new QVBoxLayout(verticalWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 20, 0, 24);

    auto* title = new QWidget(verticalWidget);
    title->setObjectName(QStringLiteral("widget"));
    title->setFixedHeight(30);
    auto* horizontalLayout_2 = new QHBoxLayout(title);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(28, 0, 0, 0);
    auto* settingImage = new QWidget(title);
    settingImage->setObjectName(QStringLiteral("settingImage"));
    settingImage->setFixedSize(24, 24);
    settingImage->setStyleSheet(
        QStringLiteral("border-image: url(%1);").arg(QLatin1String(ResourceNames::DeviceSettingIcon)));
    auto* label = new QLabel(QStringLiteral("Setting"), title);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(30);
    label->setStyleSheet(QStringLiteral("\n\ncolor:rgba(89,104,118,1);\nfont: 20px; font-weight:600;\n"));
    auto* textLabel_1 = new QLabel(QStringLiteral("设置"), title);
    textLabel_1->setObjectName(QStringLiteral("textLabel_1"));
    textLabel_1->setFixedSize(50, 33);
    QFont bold = textLabel_1->font();
    bold.setBold(true);
    textLabel_1->setFont(bold);
    textLabel_1->setStyleSheet(
        QStringLiteral("font-size:14px;\nfont-weight:600;\ncolor:rgba(89,104,118,0.5);\nline-height:20px;"));
    horizontalLayout_2->addWidget(settingImage, 0, Qt::AlignVCenter);
    horizontalLayout_2->addSpacing(10);
    horizontalLayout_2->addWidget(label);
    horizontalLayout_2->addSpacing(8);
    horizontalLayout_2->addWidget(textLabel_1);
    horizontalLayout_2->addStretch();
    verticalLayout->addWidget(title);
    verticalLayout->addSpacing(16);

    auto* tabs = new QWidget(verticalWidget);
    tabs->setObjectName(QStringLiteral("widget_2"));
    tabs->setFixedHeight(30);
    auto* horizontalLayout_5 = new QHBoxLayout(tabs);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(80);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    const QString tabStyle = QStringLiteral(
        "QPushButton{font:16px; font-weight:600; border:none; color: rgba(183,191,197,1);border-color:transparent;"
        "border-width:2px;border-style:none none solid none;}\n"
        "QPushButton:hover{color: rgba(89,104,118,1);border-color:#FF7F24;}\n"
        "QPushButton::checked{color: rgba(89,104,118,1);border-color:#FF7F24;}");
    auto* group = new QButtonGroup(this);
    // Makes one checkable tab and adds it to the group. The lambda captures locals by reference,
    // which holds because it is not used after buildForm returns.
    auto makeTab = [&](const char* name, const QString& text, int width) {
        auto* tab = new QPushButton(text, tabs);
        tab->setObjectName(QLatin1String(name));
        tab->setMaximumSize(width, 30);
        QFont font = tab->font();
        font.setBold(true);
        tab->setFont(font);
        tab->setCheckable(true);
        tab->setStyleSheet(tabStyle);
        group->addButton(tab);
        return tab;
    };
    m_tabMic = makeTab("pushButton_mic", QStringLiteral("麦克风"), 60);
    m_tabVideo = makeTab("pushButton_video", QStringLiteral("视频"), 44);
    m_tabSpeaker = makeTab("pushButton_speaker", QStringLiteral("扬声器"), 60);
    // At most one tab is checked at a time, so the click handlers need not uncheck the others.
    group->setExclusive(true);
    horizontalLayout_5->addStretch();
    horizontalLayout_5->addWidget(m_tabMic);
    horizontalLayout_5->addWidget(m_tabVideo);
    horizontalLayout_5->addWidget(m_tabSpeaker);
    horizontalLayout_5->addStretch();
    verticalLayout->addWidget(tabs);

    m_stack = new QStackedWidget(verticalWidget);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setFixedSize(530, 240);
    verticalLayout->addWidget(m_stack, 0, Qt::AlignHCenter);
    // Both stretches take up the height left between page and button. Of 460, the outer margins
    // use 45 and the inner ones 44, leaving 371; title 30, gap 16, tabs 30, stack 240 and button
    // 40 make 356, so 15 pixels remain.
    verticalLayout->addStretch();
    verticalLayout->addStretch();

    m_ensure = new QPushButton(QStringLiteral("确 定"), verticalWidget);
    m_ensure->setObjectName(QStringLiteral("pushButton_ensure"));
    m_ensure->setFixedSize(140, 40);
    // %1 serves both the normal and the hover picture, %2 the pressed one. Passing both paths in a
    // single arg() call keeps a percent sign in the first from being taken for a placeholder.
    m_ensure->setStyleSheet(
        QStringLiteral("QPushButton{font:16px;color:white; border-image: url(%1);padding-bottom: "
                       "4px;}\nQPushButton:hover{border-image: url(%1);}\nQPushButton:pressed{"
                       "border-image: url(%2);}")
            .arg(QLatin1String(ResourceNames::EnsureButton), QLatin1String(ResourceNames::EnsureButtonPressed)));
    verticalLayout->addWidget(m_ensure, 0, Qt::AlignHCenter);
    m_rootLayout->addWidget(verticalWidget);
}

void DialogDeviceSetting::setPicture(bool boy, NaClassType type)
{
    m_video->setPicture(boy, type);
}

void DialogDeviceSetting::captureVideoDataSetting(char*& data, int width, int height, unsigned size)
{
    // The caller's own pointer is passed on by reference, so a change the page makes to it reaches
    // the caller.
    m_video->CaptureVideoData(data, width, height, size);
}

void DialogDeviceSetting::slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList)
{
    m_video->RefreshVideoList(cameraList);
    m_mic->RefreshMicroPhoneList(micList);
}

// Turns a camera event name into the page's open or closed state. Names are compared letter for
// letter, so they must match the sender's spelling exactly; an unlisted name leaves the status as
// it was.
void DialogDeviceSetting::slot_openVideoResultForSetting(std::string type)
{
    if (type == "CAPTURE_CAMEAR_OPEN")
        m_video->SetVideoStatus(DEVICE_STATUS_OPEN);
    else if (type == "BRENZO_CMD_CAMERA_OPEN_ERROR" || type == "CAPTURE_CAMEAR_OPEN_ERROR"
        || type == "CAPTURE_CAMEAR_CORED_ERROR" || type == "CAPTURE_CAMEAR_CLOSE")
        m_video->SetVideoStatus(DEVICE_STATUS_CLOSED);
}

void DialogDeviceSetting::onEnsure()
{
    // hide() sends no close event, so the mask raised in showEvent is taken down explicitly. The
    // dialog is out of sight before the choices are emitted, and signal_cancelSetting is not sent
    // on this path.
    hide();
    hideMainWindowMask();
    reportLog::localUIClicked(QStringLiteral("setting_ensure_switch_device"));
    DeviceBase camera;
    DeviceBase mic;
    m_video->curDevice(camera);
    m_mic->curDevice(mic);
    emit signal_applySetting(camera, mic);
}

void DialogDeviceSetting::paintEvent(QPaintEvent* event)
{
    // The handler paints the whole background; the base class's paintEvent is not called.
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogDeviceSetting::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogDeviceSetting::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
