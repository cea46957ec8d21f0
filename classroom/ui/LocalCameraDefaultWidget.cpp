#include "LocalCameraDefaultWidget.h"

#include "CustomStudentPhotoWidget.h"

#include <QLabel>
#include <QPainter>

LocalCameraDefaultWidget::LocalCameraDefaultWidget(QWidget* parent)
    : QWidget(parent)
    , m_photo(new CustomStudentPhotoWidget(this))
    , m_name(new QLabel(this))
    , m_status(new QLabel(this))
{
    m_name->setStyleSheet(QStringLiteral("font-weight: 500; color: rgba(190,190,190,.5);"));
    m_name->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("font-weight: 500; color: rgb(255,255,255);"));
    m_status->hide();
    setNameAndOnlineFontSize(1.0f);
    setStudentPhoto(false);
}

void LocalCameraDefaultWidget::SetIsTeacher(bool teacher)
{
    m_teacher = teacher;
    if (teacher)
        m_photo->setPhotoName(QStringLiteral(":/new/icon/image/videoTeacher.png"));
    update();
}

void LocalCameraDefaultWidget::refreshOnlineStatus(bool online)
{
    m_online = online;
    m_status->setText(online ? QStringLiteral("在线") : QStringLiteral("不在线"));
}

void LocalCameraDefaultWidget::setOnlineTextVisiable(bool visible)
{
    m_status->setVisible(visible);
}

void LocalCameraDefaultWidget::setTeacherName(const QString& name)
{
    m_name->setText(m_teacher ? name : QString());
}

void LocalCameraDefaultWidget::setStudentPhoto(bool isMale)
{
    m_photo->setPhotoName(
        isMale ? QStringLiteral(":/new/icon/image/videoBoy.png") : QStringLiteral(":/new/icon/image/videoGirl.png"));
    m_photo->update();
}

void LocalCameraDefaultWidget::setNameAndOnlineFontSize(float scale)
{
    QFont font = m_name->font();
    font.setPixelSize(qMax(10, static_cast<int>(20 * scale)));
    m_name->setFont(font);
}

void LocalCameraDefaultWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter(this).fillRect(rect(), m_fillColor);
}

void LocalCameraDefaultWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int side = qMax(0, qMin(width(), height()) / 2);
    m_photo->setGeometry((width() - side) / 2, (height() - side) / 2 - 14, side, side);
    m_name->setGeometry(0, m_photo->geometry().bottom() + 4, width(), 28);
    m_status->setGeometry(8, 8, 80, 16);
}
