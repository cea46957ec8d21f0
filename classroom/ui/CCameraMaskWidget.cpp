#include "CCameraMaskWidget.h"

#include "reportLog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CCameraMaskWidget::CCameraMaskWidget(QWidget* parent)
    : QWidget(parent)
    , m_bottom(new QWidget(this))
    , m_camera(new QPushButton(m_bottom))
    , m_setting(new QPushButton(QStringLiteral("设置"), m_bottom))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_bottom->setObjectName(QStringLiteral("bottomWidget_"));
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_bottom);
    row->addWidget(m_camera);
    row->addWidget(m_setting);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(m_bottom);
    connect(m_camera, &QPushButton::clicked, this, &CCameraMaskWidget::signal_openCamera);
    connect(m_setting, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("open_device_setting"));
        emit signal_setCamera();
    });
    refreshUIByDeviceStatus(DEVICE_STATUS_CLOSED);
}

void CCameraMaskWidget::addShowBtnAttachWidget(QWidget* widget)
{
    Q_UNUSED(widget);
}

void CCameraMaskWidget::refreshUIByDeviceStatus(DeviceStatus status)
{
    m_status = status;
    const bool open
        = status == DEVICE_STATUS_OPENING || status == DEVICE_STATUS_OPEN || status == DEVICE_STATUS_UNAVAILABLE;
    m_camera->setText(open ? QStringLiteral("关闭摄像头") : QStringLiteral("打开摄像头"));
    const bool busy
        = status == DEVICE_STATUS_OPEN_ASKED || status == DEVICE_STATUS_OPENING || status == DEVICE_STATUS_CLOSING;
    m_camera->setEnabled(!busy);
    m_setting->setEnabled(!busy);
}

void CCameraMaskWidget::refreshVolume(int volume)
{
    m_volume = volume / 25;
}
