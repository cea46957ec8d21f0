/*
 * Places a photo, a name and a status pill by hand, without a layout for the three, from the
 * widget's size and two flags: teacher and online. Setters change a flag or a label, and
 * adjustSubViewPos() then recomputes positions and visibility, as it also does on each resize. The
 * pill's background is not the status frame's own: paintEvent() draws it underneath, from the
 * frame's geometry.
 */
#include "LocalCameraDefaultWidget.h"

#include "CustomStudentPhotoWidget.h"
#include "ResourceNames.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

// The dot and the status label take m_statusFrame as parent, so that member has to stay declared
// before them in the class.
LocalCameraDefaultWidget::LocalCameraDefaultWidget(QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
    , m_photo(new CustomStudentPhotoWidget(this))
    , m_statusFrame(new QFrame(this))
    , m_dot(new QWidget(m_statusFrame))
    , m_statusLabel(new QLabel(m_statusFrame))
{
    m_name->setTextFormat(Qt::PlainText); // the teacher's name is service data
    m_name->setMinimumHeight(28);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(m_namePixelSize);
    m_name->setFont(nameFont);
    m_name->setStyleSheet(QStringLiteral("font-weight: 500; color: rgba(190,190,190,.5);"));

    auto* frameLayout = new QVBoxLayout(m_statusFrame);
    frameLayout->setContentsMargins(8, 6, 8, 6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_dot->setFixedSize(10, 10);
    row->addWidget(m_dot);
    m_statusLabel->setAlignment(Qt::AlignVCenter);
    m_statusLabel->setFixedHeight(16);
    QFont statusFont = m_statusLabel->font();
    statusFont.setPixelSize(14);
    m_statusLabel->setFont(statusFont);
    m_statusLabel->setStyleSheet(QStringLiteral("font-weight: 500; color: rgb(255,255,255);"));
    row->addWidget(m_statusLabel);
    frameLayout->addLayout(row);

    refreshOnlineStatus(false);
}

// The name is not kept for later: while the widget is not a teacher's, the label is emptied.
// SetIsTeacher(true) therefore has to come before this call.
void LocalCameraDefaultWidget::setTeacherName(const QString& name)
{
    m_name->setText(m_teacher ? name : QString());
}

void LocalCameraDefaultWidget::refreshOnlineStatus(bool online)
{
    // Stored first because adjustSubViewPos() reads it to decide whether the frame shows.
    m_online = online;
    adjustSubViewPos();
    m_dot->setStyleSheet(QStringLiteral("border-radius: 5px; background-color:%1;")
                             .arg(online ? QStringLiteral("#FFFFFF") : QStringLiteral("#F85415")));
    m_statusLabel->setText(online ? QStringLiteral("在线") : QStringLiteral("不在线"));
    m_statusLabel->adjustSize();
    m_statusFrame->adjustSize();
    m_statusFrame->setVisible(m_teacher && !m_online);
    update();
}

// Overrides the pill's visibility whatever the flags say, but only until the next layout:
// adjustSubViewPos() hides the frame for a student and shows it for an offline teacher.
void LocalCameraDefaultWidget::setOnlineTextVisiable(bool visible)
{
    m_statusFrame->hide();
    m_statusFrame->setVisible(visible);
    m_dot->setVisible(visible);
    m_statusLabel->setVisible(visible);
    update();
}

void LocalCameraDefaultWidget::setNameAndOnlineFontSize(float scale)
{
    // Scales from the base size, not from the current font, so repeated calls do not add up. With
    // base 20, a scale of 1.5 gives 30, and 0.25 gives 5, which is raised to 10.
    const int size = static_cast<int>(static_cast<float>(m_namePixelSize) * scale);
    QFont font = m_name->font();
    font.setPixelSize(size < 10 ? 10 : size);
    m_name->setFont(font);
}

void LocalCameraDefaultWidget::setStudentPhoto(bool boy)
{
    m_photo->setPhotoName(QLatin1String(boy ? ResourceNames::VideoBoy : ResourceNames::VideoGirl));
    m_photo->update();
}

void LocalCameraDefaultWidget::SetIsTeacher(bool teacher)
{
    if (teacher != m_teacher) {
        m_teacher = teacher;
        adjustSubViewPos();
    }
    // Outside the change check, so a repeated call restores the teacher's picture after
    // setStudentPhoto(). Turning to a student leaves the photo as it was until setStudentPhoto()
    // is called.
    if (m_teacher) {
        m_photo->setPhotoName(QLatin1String(ResourceNames::VideoTeacher));
        m_photo->update();
    }
}

// Works in fractions of the size. At 320 x 240 the name starts at (19, 12), the photo is a 96
// square at (112, 72) and the pill starts at (122, 180). The pill is centred as if it were 75
// wide, whatever its real width.
void LocalCameraDefaultWidget::adjustSubViewPos()
{
    const int w = width();
    const int h = height();
    if (m_teacher) {
        m_name->setGeometry(static_cast<int>(w * 0.06), static_cast<int>(0.05 * h), w, m_name->minimumHeight());
        m_name->show();
    } else {
        m_name->hide();
    }
    const int d = static_cast<int>(0.4 * h);
    m_photo->setGeometry((w - d) / 2, (h - d) / 2, d, d);
    if (!m_teacher) {
        m_statusFrame->hide();
        return;
    }
    if (!m_online)
        m_statusFrame->show();
    m_statusFrame->move((w - 75) / 2, static_cast<int>(0.75 * h));
}

void LocalCameraDefaultWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustSubViewPos();
}

void LocalCameraDefaultWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fillColor);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size()), 10, 10, Qt::RelativeSize);
    // isVisibleTo() asks for the frame's own state relative to this widget, so the answer does not
    // depend on whether the window is shown.
    if (!m_statusFrame->isVisibleTo(this))
        return;
    const QRect g = m_statusFrame->geometry();
    const int x = g.x();
    const int y = g.y();
    const int pw = g.width();
    const int ph = g.height();
    const int right = x + pw - 1;
    QPainterPath pill;
    pill.addEllipse(QRect(x, y, ph, ph));
    pill.addRect(QRect(x + ph / 2, y, pw - ph, ph));
    pill.addEllipse(QRect(right - ph, y, ph, ph));
    // The rectangle overlaps half of each end circle. Winding fill keeps those overlaps filled,
    // where the default odd-even rule would cut holes, and a single path stops the translucent
    // brush from adding up there.
    pill.setFillRule(Qt::WindingFill);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.drawPath(pill);
}
