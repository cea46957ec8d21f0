/*
 * Offers a list of cameras and previews one of them, opening and closing it through OrvaleWrapper.
 * A choice or a list refresh leads to openPreview() or closeForPending(), and SetVideoStatus()
 * takes the resulting status and moves the page on. m_status decides what may start next, while
 * m_pending holds a camera that waits for the open one to close. The list is disabled while a
 * camera opens or closes, so the user cannot choose another in between. Frames go straight to the
 * preview widget and do not change the status.
 */
#include "SettingVideo.h"

#include "ClassVideoWidget.h"
#include "DeviceComboParts.h"
#include "OrvaleWrapper.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

SettingVideo::SettingVideo(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(530, 270);
    setWindowTitle(QStringLiteral("Dialog"));
    auto* horizontalLayout_4 = new QHBoxLayout(this);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(40, -1, 40, -1);

    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(-1, 18, -1, -1);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setMinimumSize(220, 165);
    m_stack->setMaximumSize(220, 165);

    m_videoEmpty = new QWidget();
    m_videoEmpty->setObjectName(QStringLiteral("videoEmpty"));
    auto* gridLayout_2 = new QGridLayout(m_videoEmpty);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(m_videoEmpty);
    frame->setObjectName(QStringLiteral("frame_video"));
    frame->setFixedSize(220, 165);
    frame->setStyleSheet(QStringLiteral("QFrame {border: 1px solid rgb(192,192,192);border-radius: 4px;}"));
    auto* gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QWidget(frame);
    m_picture->setObjectName(QStringLiteral("labelVideoPicture"));
    m_picture->setFixedSize(110, 110);
    // Expanding spacers above, left, right and below the middle cell centre the picture: 220 - 110
    // leaves about 55 pixels on each side.
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 1);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 0);
    gridLayout->addWidget(m_picture, 1, 1);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 2);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 1);
    gridLayout_2->addWidget(frame, 0, 0);
    // The order of the two addWidget() calls on the stack matters: this page gets index 0 and the
    // preview page index 1, the numbers swtichVideoView() uses.
    m_stack->addWidget(m_videoEmpty);

    auto* videoOpengl = new QWidget();
    videoOpengl->setObjectName(QStringLiteral("videoOpengl"));
    auto* previewLayout = new QGridLayout(videoOpengl);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new ClassVideoWidget(videoOpengl);
    previewLayout->addWidget(m_preview, 0, 0);
    m_stack->addWidget(videoOpengl);
    verticalLayout->addWidget(m_stack);
    verticalLayout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout->addSpacing(8);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("widget"));
    row->setFixedHeight(16);
    auto* horizontalLayout = new QHBoxLayout(row);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_labelWarning = new QLabel(row);
    m_labelWarning->setObjectName(QStringLiteral("label_warning"));
    m_labelWarning->setFixedSize(16, 16);
    m_labelVideo = new QLabel(QStringLiteral("系统未检测到宝贝的视频"), row);
    m_labelVideo->setObjectName(QStringLiteral("label_video"));
    m_labelVideo->setFixedHeight(16);
    m_labelVideo->setStyleSheet(QStringLiteral("font-size:12px;\nfont-weight:400;\ncolor:rgba(192,4,4,1);"));
    horizontalLayout->addWidget(m_labelWarning);
    horizontalLayout->addWidget(m_labelVideo);
    verticalLayout->addWidget(row);
    verticalLayout->addStretch();
    horizontalLayout_4->addLayout(verticalLayout);

    auto* verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(10, 10, -1, 160);
    auto* label = new QLabel(QStringLiteral("请选择视频设备"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("font-size:14px;\nfont-weight:400;\ncolor:rgba(89,104,118,1);"));
    m_list = new CustomCombox(this);
    m_list->setObjectName(QStringLiteral("videoList"));
    m_list->setMinimumWidth(200);
    m_list->setFixedHeight(30);
    styleDeviceCombo(m_list);
    verticalLayout_2->addWidget(label);
    verticalLayout_2->addWidget(m_list);
    horizontalLayout_4->addLayout(verticalLayout_2);

    m_stack->setCurrentWidget(m_videoEmpty);
    connect(m_list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this] { chooseCamera(currentComboDevice(m_list)); });
}

SettingVideo::~SettingVideo()
{
    // The preview camera is opened outside this widget's ownership, so it has to be closed
    // explicitly when the page goes.
    OrvaleWrapper::CloseVideoSetting();
}

void SettingVideo::setPicture(bool boy, NaClassType type)
{
    // Kept for CaptureVideoData(), which passes it on with every frame.
    m_lineType = type;
    m_picture->setStyleSheet(
        QStringLiteral("border-image: url(%1)")
            .arg(QLatin1String(boy ? ResourceNames::VideoEmptyBoy : ResourceNames::VideoEmptyGirl)));
}

void SettingVideo::curDevice(DeviceBase& device)
{
    OrvaleWrapper::CloseVideoSetting();
    device = m_current;
}

// Makes the device current before it has opened. Status and view are set ahead of the
// OpenVideoSetting() call, so that a status reported during the call would not be overwritten by
// OPENING afterwards.
void SettingVideo::openPreview(const DeviceBase& device)
{
    m_current = device;
    m_status = DEVICE_STATUS_OPENING;
    swtichVideoView(false);
    m_list->setEnabled(false);
    OrvaleWrapper::OpenVideoSetting(device);
}

// Only notes the device and starts the close; m_current stays the old camera until
// SetVideoStatus(DEVICE_STATUS_CLOSED) opens the noted one. m_pending must be set before
// CloseVideoSetting(), or a close reported at once would find nothing to open.
void SettingVideo::closeForPending(const DeviceBase& device)
{
    m_pending = device;
    m_status = DEVICE_STATUS_CLOSING;
    swtichVideoView(false);
    m_list->setEnabled(false);
    OrvaleWrapper::CloseVideoSetting();
}

// With camera A open, choosing B sets m_pending to B and the status to CLOSING. The CLOSED status
// then empties m_pending and calls openPreview(B), which makes B current with status OPENING; OPEN
// finally shows the preview and enables the list.
void SettingVideo::chooseCamera(const DeviceBase& device)
{
    if (m_status == DEVICE_STATUS_OPEN) {
        closeForPending(device);
        return;
    }
    // Drops a camera left waiting from an earlier choice, so that a later CLOSED does not open it
    // in place of this one.
    m_pending = DeviceBase();
    openPreview(device);
}

void SettingVideo::RefreshVideoList(const CameraListInfo& list)
{
    // Treated as closed, so that this refresh can go on to open a camera below.
    if (m_status == DEVICE_STATUS_OPEN_ASKED)
        m_status = DEVICE_STATUS_CLOSED;
    const DeviceComboFill fill = fillDeviceCombo(m_list, list, m_current.name);
    // The combo box is already refilled, but no second open or close starts while one is under
    // way; the next status report settles it.
    if (m_status == DEVICE_STATUS_OPENING || m_status == DEVICE_STATUS_CLOSING)
        return;
    // The open camera is still listed, so its preview runs on undisturbed.
    if (m_status == DEVICE_STATUS_OPEN && fill.foundCurrent)
        return;
    if (fill.empty) {
        OrvaleWrapper::CloseVideoSetting();
        // Set directly rather than left to a later report: with nothing pending, this shows the
        // placeholder and enables the list.
        SetVideoStatus(DEVICE_STATUS_CLOSED);
        return;
    }
    if (m_status == DEVICE_STATUS_OPEN) {
        // The open camera has gone: the first one opens once the preview has closed.
        const auto& first = list.devices.front();
        // front() relies on the return for an empty fill above.
        closeForPending({ first->name, first->id });
        return;
    }
    // Reached when no camera is open, opening or closing, so a refresh after a failed open tries
    // again.
    openPreview(fill.found);
}

void SettingVideo::SetVideoStatus(DeviceStatus status)
{
    m_status = status;
    switch (status) {
    case DEVICE_STATUS_CLOSED:
        // Either a name or an id is enough to count as a waiting camera.
        if (!m_pending.name.isEmpty() || !m_pending.id.isEmpty()) {
            // Copied and cleared before opening, so that a second CLOSED report does not open the
            // same camera again. openPreview() then replaces the CLOSED status with OPENING and
            // keeps the list disabled.
            const DeviceBase pending = m_pending;
            m_pending = DeviceBase();
            openPreview(pending);
        } else {
            swtichVideoView(false);
            m_list->setEnabled(true);
        }
        break;
    case DEVICE_STATUS_OPEN_ASKED:
    case DEVICE_STATUS_OPENING:
    case DEVICE_STATUS_CLOSING:
        swtichVideoView(false);
        m_list->setEnabled(false);
        break;
    case DEVICE_STATUS_OPEN:
        swtichVideoView(true);
        m_list->setEnabled(true);
        break;
    default:
        // Any other status shows the placeholder but leaves the list enabled, so the user can
        // choose a camera again.
        swtichVideoView(false);
        m_list->setEnabled(true);
        break;
    }
}

void SettingVideo::swtichVideoView(bool hasVideo)
{
    // Index 1 is the preview page and 0 the placeholder, as added in the constructor.
    m_stack->setCurrentIndex(hasVideo ? 1 : 0);
    m_labelVideo->setStyleSheet(hasVideo ? QStringLiteral("color:rgba(28, 222, 27, 1);padding-left:4px;")
                                         : QStringLiteral("color:rgba(192, 4, 4, 1);padding-left:4px;"));
    m_labelWarning->setStyleSheet(
        QStringLiteral("border-image: url(%1);")
            .arg(QLatin1String(hasVideo ? ResourceNames::TickMark : ResourceNames::WarningMark)));
    m_labelVideo->setText(
        hasVideo ? QStringLiteral("系统已检测到宝贝的视频") : QStringLiteral("系统未检测到宝贝的视频"));
    m_picture->setVisible(!hasVideo);
}

void SettingVideo::CaptureVideoData(char*& data, int width, int height, unsigned size)
{
    // Hides only the placeholder picture; the stack turns to the preview page when the status
    // becomes OPEN, not when a frame arrives.
    m_picture->hide();
    // data is a reference to the caller's pointer, so the caller sees it nulled once the buffer
    // has been taken over.
    m_preview->DisplayVideoFrame(m_lineType, data, width, height, size);
}
