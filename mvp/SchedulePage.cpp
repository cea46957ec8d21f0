/*
 * Fills one class card from an MVPClassInfo, fetches the teacher's photo on a separate thread and
 * paints the card's background by hand. The constructor builds the form, picks the button's look
 * and state from the class type and calls setNetworkPic, whose worker reports an image path back
 * to slot_downloadReplyFinished. A click leaves the card as signal_enterClassRoom with the class
 * id; opening the classroom is up to whoever is connected.
 */
#include "SchedulePage.h"

#include "DownloadTeacherPhotoThread.h"
#include "ImageLimits.h"
#include "MvpResources.h"
#include "Ui_SchedulePage.h"
#include "reportLog.h"

#include <QPainter>
#include <QThread>

// Members are initialised in declaration order, so m_classId reads m_info after info was moved
// into it. The body must use m_info, because info has been moved from.
SchedulePage::SchedulePage(MVPClassInfo info, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_SchedulePage>())
    , m_info(std::move(info))
    , m_classId(m_info.classId)
{
    // The pictures have to be registered before the style sheets and paintEvent look them up by
    // their ":/" paths.
    MvpResources::init();
    ui->setupUi(this);
    ui->label_className->setText(m_info.className);
    ui->label_classTime->setText(m_info.classTime);
    ui->label_teacherName->setText(m_info.teacherName);

    // Type 1 is the one type that can be entered. Type 0 is shown as finished, every other value
    // as not started, and both leave the button disabled and unconnected.
    if (m_info.type == 1) {
        CustomPopWindowBtn::parameter looks;
        looks.normalStyle = QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_enterClassroom_normal.png)");
        looks.hoverStyle = QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_enterClassroom_hover.png)");
        looks.pressedStyle = QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_enterClassroom_click.png)");
        looks.normalSize = QSize(200, 50);
        looks.hoverSize = QSize(210, 52);
        ui->button->setBtnParameter(looks);
        ui->button->setDropShadowEffect();
        connect(ui->button, &QPushButton::clicked, this, [this] {
            emit signal_enterClassRoom(m_classId);
            reportLog::qos(QStringLiteral("app_MVP_enterClassroom"), QStringLiteral("classId: %1").arg(m_classId));
        });
    } else {
        const QString look = QStringLiteral(
            "border-image: url(:/new/icon/image/MVP/btn_disable.png);font:24px;font-weight:600;color:#FFFFFF;"
            "border:none;");
        // The same look and size for all three states, so hovering or pressing changes nothing.
        ui->button->setBtnParameter({ look, look, look, QSize(200, 50), QSize(200, 50) });
        if (m_info.type == 0) {
            ui->button->setText(QStringLiteral("已下课"));
            ui->button->setStyleSheet(QStringLiteral("font:24px;font-weight:600;color:#FFFFFF;border-image:url(:/"
                                                     "new/icon/image/MVP/btn_disable);border:none"));
        } else {
            ui->button->setText(QStringLiteral("未开始"));
            ui->button->setStyleSheet(QStringLiteral("font:24px;font-weight:600;color:#FFFFFF;border-image:url(:/"
                                                     "new/icon/image/MVP/btn_disable);border:none;"));
        }
        ui->button->setEnabled(false);
    }

    setNetworkPic(m_info.teacherAvatar, m_info.classId);
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage"),
        QStringLiteral("className: %1, classTime: %2, teacherName: %3, type: %4, teacherAvatar: %5, classId: %6")
            .arg(m_info.className, m_info.classTime, m_info.teacherName, QString::number(m_info.type),
                m_info.teacherAvatar, m_info.classId));
}

// Defined here because unique_ptr needs the complete Ui_SchedulePage to delete it, and the header
// only declares that class.
SchedulePage::~SchedulePage() = default;

void SchedulePage::setNetworkPic(const QString& url, const QString& classId)
{
    // The worker has no parent because Qt refuses to move an object that has one to another
    // thread.
    auto* worker = new DownloadTeacherPhotoThread();
    auto* thread = new QThread();
    worker->moveToThread(thread);
    connect(worker, &DownloadTeacherPhotoThread::signal_downloadReplyFinished, this,
        &SchedulePage::slot_downloadReplyFinished);
    // startThreadSlot runs on the new thread, since the worker lives there. The result signal is
    // queued back to the GUI thread, and it is dropped if the card is gone by then.
    connect(thread, &QThread::started, worker, &DownloadTeacherPhotoThread::startThreadSlot);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // The data must be set before start(), while no other thread can be using the worker.
    worker->setThemeData(url, classId, QStringLiteral("MVPTeacherPhoto"));
    thread->start(QThread::InheritPriority);
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadTeacherPhoto"),
        QStringLiteral("picUrl: %1, classId: %2").arg(url, classId));
}

void SchedulePage::slot_downloadReplyFinished(QString imagePath)
{
    ui->teacherPhoto->setPhoto(QPixmap::fromImage(ImageLimits::read(imagePath)));
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadTeacherPhotoReplyFinished"),
        QStringLiteral("imagePath: %1").arg(imagePath));
}

void SchedulePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // With RelativeSize the 40 is a percentage of half the side: a 300 by 370 body gets corner
    // radii of 60 and 74 pixels.
    painter.drawRoundedRect(QRect(0, 30, w, h - 30), 40, 40, Qt::RelativeSize);
    // The header picture overlaps the white body, which starts at y 30. On a 300 by 400 card it is
    // 279 wide at x 10 (21 / 2 in whole numbers) and 115 high, because 0.29 * 400 falls just below
    // 116 in floating point and the cast cuts it.
    const int headerWidth = static_cast<int>(0.93 * w);
    const int headerX = static_cast<int>(0.07 * w) / 2;
    const int headerHeight = static_cast<int>(0.29 * h);
    painter.drawPixmap(QRect(headerX, 0, headerWidth, headerHeight),
        QPixmap(QStringLiteral(":/new/icon/image/MVP/classPageBackground.png")));
}
