/*
 * Lays a recording mark, a volume bar and a bottom bar with two buttons over a rounded area.
 * refreshUIByDeviceStatus derives texts, enabling and visibility from the device status.
 * Separately, eventFilter notes Enter and Leave for the widgets in m_attached, and
 * autoShowBottomBtns shows the bottom bar while the pointer is over at least one of them. Resizing
 * recomputes the mask and the positions that no layout manages.
 */
#include "CCameraMaskWidget.h"

#include "CachedStyledBackground.h"
#include "LocalCameraPushButton.h"
#include "QVolumeProgressBar.h"
#include "StaticTextLabel.h"
#include "reportLog.h"

#include <QBitmap>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

CCameraMaskWidget::CCameraMaskWidget(QWidget* parent)
    : QWidget(parent)
    , m_shade(new QWidget(this))
{
    // This child draws nothing itself: its geometry and visibility tell paintEvent where and
    // whether to draw the gradient.
    m_shade->hide();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 18, 0, 0);
    main->setSpacing(0);

    auto* top = new QWidget(this);
    // Mouse events pass through the top row and the volume bar to the widget below, so these do
    // not block the pointer.
    top->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->setFixedHeight(16);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(18, 0, 12, 0);
    topLayout->setSpacing(2);
    m_recDot = new QWidget(top);
    m_recDot->setFixedSize(8, 8);
    m_recDot->setStyleSheet(QStringLiteral("border-radius: 4px; background-color:#4CD649;"));
    CachedStyledBackground::install(m_recDot);
    topLayout->addWidget(m_recDot);
    m_recLabel = new StaticTextLabel(QStringLiteral("REC"), top);
    m_recLabel->setFixedHeight(12);
    m_recLabel->setStyleSheet(QStringLiteral("font:12px; font-weight: 500; color: #FFFFFF; padding-left:1px"));
    topLayout->addWidget(m_recLabel);
    topLayout->addStretch();
    main->addWidget(top);
    main->addStretch();

    // The bar is in no layout; resizeEvent places it.
    m_volume = new QVolumeProgressBar(this);
    m_volume->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_volume->setRange(0, 100);
    m_volume->reset();

    m_bottom = new QWidget(this);
    // The style sheet selects by this name, which keeps the background and corners from spreading
    // to the buttons inside.
    m_bottom->setObjectName(QStringLiteral("bottomWidget_"));
    m_bottom->setFixedHeight(55);
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    m_bottom->setStyleSheet(QStringLiteral(
        "#bottomWidget_ {background-color: rgba(60, 23, 163, 0.5);border-top-left-radius: 0;border-top-right-radius: "
        "0;border-bottom-right-radius: 10px;border-bottom-left-radius: 10px; }"));
    CachedStyledBackground::install(m_bottom);
    auto* bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);

    m_camera = new LocalCameraPushButton(m_bottom, QSize(20, 16), QSize(80, 22));
    m_camera->setStyleSheet(QStringLiteral("QPushButton{border-top-left-radius:0;border-top-right-radius:0;"
                                           "border-bottom-right-radius:0;border-bottom-left-radius: 10px;}"));
    m_camera->setFixedHeight(55);
    m_camera->setImage(QStringLiteral("camera.png"));
    bottomLayout->addWidget(m_camera);
    connect(m_camera, &QPushButton::clicked, this, &CCameraMaskWidget::signal_openCamera);

    auto* separator = new QWidget(m_bottom);
    auto* separatorLayout = new QHBoxLayout(separator);
    separatorLayout->setContentsMargins(0, 5, 0, 5);
    auto* line = new QWidget(separator);
    line->setFixedSize(2, 40);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255, 255, 255, 0.39)"));
    CachedStyledBackground::install(line);
    separatorLayout->addWidget(line);
    bottomLayout->addWidget(separator);

    m_setting = new LocalCameraPushButton(m_bottom, QSize(20, 20), QSize(44, 22));
    m_setting->setStyleSheet(QStringLiteral("QPushButton{border-top-left-radius: 0px;border-top-right-radius: 0px;"
                                            "border-bottom-right-radius: 10px;border-bottom-left-radius: 0px;}"));
    m_setting->setFixedHeight(55);
    m_setting->setText(QStringLiteral("设置"));
    m_setting->setImage(QStringLiteral("setting.png"));
    bottomLayout->addWidget(m_setting);
    // The click is reported before the signal goes out, so the report does not wait for what the
    // receivers do.
    connect(m_setting, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("open_device_setting"));
        emit signal_setCamera();
    });

    main->addWidget(m_bottom);
    m_bottom->hide();

    addShowBtnAttachWidget(m_camera);
    addShowBtnAttachWidget(m_setting);
    // The widget filters its own events too, so entering any part of it brings up the bottom bar,
    // not just entering a button.
    addShowBtnAttachWidget(this);
    // Must follow the creation of the buttons, mark and volume bar, because it uses them all.
    refreshUIByDeviceStatus(DEVICE_STATUS_CLOSED);
}

CCameraMaskWidget::~CCameraMaskWidget()
{
    // The children attached here are deleted after this body, by the base class: their destroyed() must not reach
    // the map any more.
    for (auto it = m_attached.cbegin(); it != m_attached.cend(); ++it) {
        it.key()->removeEventFilter(this);
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    }
    m_attached.clear();
}

// Null and already attached widgets are ignored, so the filter and the destroyed connection are
// set up once. The entry starts as false until an Enter event arrives.
void CCameraMaskWidget::addShowBtnAttachWidget(QWidget* widget)
{
    if (!widget || m_attached.contains(widget))
        return;
    widget->installEventFilter(this);
    m_attached.insert(widget, false);
    // This widget's own destroyed() is sent by the QObject base, when m_attached no longer exists,
    // so it is not connected.
    if (widget != this)
        connect(widget, &QObject::destroyed, this, [this, widget] { m_attached.remove(widget); });
}

void CCameraMaskWidget::refreshUIByDeviceStatus(DeviceStatus status)
{
    m_status = status;
    const bool opening = status == DEVICE_STATUS_OPENING;
    // An unavailable device counts as on and leaves the buttons enabled, so the user can still
    // switch it off.
    const bool on = opening || status == DEVICE_STATUS_OPEN || status == DEVICE_STATUS_UNAVAILABLE;
    // Buttons are locked while a change is under way. While opening, the text already offers
    // closing but cannot be clicked; after OPEN_ASKED it still offers opening.
    const bool enabled = !(status == DEVICE_STATUS_OPEN_ASKED || status == DEVICE_STATUS_CLOSING || opening);
    m_camera->setText(on ? QStringLiteral("关闭摄像头") : QStringLiteral("打开摄像头"));
    m_camera->setEnabled(enabled);
    m_setting->setEnabled(enabled);
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* w : { m_recDot, static_cast<QWidget*>(m_recLabel), static_cast<QWidget*>(m_volume), m_shade })
        w->setVisible(on);
    update();
}

void CCameraMaskWidget::refreshVolume(int level)
{
    // Integer division scales the level down: 24 gives 0, 100 gives 4 and 255 gives 10. volume()
    // returns the bar's value, not the level passed in.
    m_volume->setValue(level / 25);
}

int CCameraMaskWidget::volume() const
{
    return m_volume->value();
}

void CCameraMaskWidget::autoShowBottomBtns()
{
    bool over = false;
    for (bool entry : m_attached)
        over = over || entry;
    m_bottom->setVisible(over);
}

bool CCameraMaskWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::Leave) {
        // The filter is installed only on widgets, so the cast holds; the pointer serves merely as
        // a key.
        auto it = m_attached.find(static_cast<QWidget*>(watched));
        if (it != m_attached.end()) {
            it.value() = type == QEvent::Enter;
            autoShowBottomBtns();
        }
    }
    // The event is passed on and not consumed, so the buttons still get their hover effects.
    return QWidget::eventFilter(watched, event);
}

void CCameraMaskWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the bar's lower edge 24 pixels above the bottom: at height 200 it runs from 140 to
    // 176.
    m_volume->setGeometry(18, height() - 60, 12, 36);
    updateShape();
}

void CCameraMaskWidget::updateShape()
{
    m_shade->setGeometry(0, 0, width(), 50);
    QBitmap shape(size());
    // A new bitmap has undefined contents; clearing it makes the area outside the rounded shape
    // transparent in the mask.
    shape.clear();
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    // With RelativeSize the radii are percentages of half the sides: 320 by 180 gives corners of
    // 16 by 9 pixels.
    painter.drawRoundedRect(shape.rect(), 10, 10, Qt::RelativeSize);
    // Painting must end before the bitmap is used as the mask.
    painter.end();
    setMask(shape);
}

void CCameraMaskWidget::paintEvent(QPaintEvent* event)
{
    // Asks for the shade's own visibility relative to this widget, which does not depend on
    // whether the window is showing.
    if (m_shade->isVisibleTo(this)) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QLinearGradient shade(0, 0, 0, 50);
        // The colour is constant down to the first stop at y 25, then fades to fully transparent
        // at y 50.
        shade.setColorAt(0.5, QColor(19, 19, 19, 51));
        shade.setColorAt(1.0, QColor(30, 30, 30, 0));
        painter.setBrush(shade);
        painter.drawRect(m_shade->geometry());
    }
    QWidget::paintEvent(event);
}
