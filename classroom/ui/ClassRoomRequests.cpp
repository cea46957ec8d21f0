#include "ClassRoom.h"

#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "DialogMessageBox.h"
#include "DialogStartEffects.h"
#include "ThemeManager.h"
#include "Ui_ClassRoom.h"
#include "reportLog.h"

#include <QFile>
#include <QPointer>

namespace {

constexpr int StarCount = 5;

} // namespace

void ClassRoom::requestRoomUserInfo()
{
    // The class users request arrives here with the classroom requests.
}

void ClassRoom::requestStarStatus()
{
    // The stars request arrives here with the classroom requests.
}

void ClassRoom::requestClassTitle()
{
    // The lesson title request arrives here with the classroom requests.
}

void ClassRoom::requestHelpIssues()
{
    // The help issues request arrives here with the classroom requests.
}

void ClassRoom::requestThemeCategory()
{
    // The skin categories request arrives here with the classroom requests.
}

QString ClassRoom::_classRoomTobrinQueryDomain()
{
    // The class-events service address arrives here with the classroom requests.
    return QString();
}

void ClassRoom::studentPhotoReplyFinished(QNetworkReply* reply)
{
    // The student photo reply arrives here with the classroom requests.
    Q_UNUSED(reply);
}

void ClassRoom::teacherPhotoReplyFinished(QNetworkReply* reply)
{
    // The teacher photo reply arrives here with the classroom requests.
    Q_UNUSED(reply);
}

// Class time: the server's clock is the screen's clock plus the offset the room information gave.

qint64 ClassRoom::currentServerTimeStamp() const
{
    return ClassRoomClock::nowMs() + m_serverTimeOffset;
}

qint64 ClassRoom::timeToStartClass() const
{
    return currentServerTimeStamp() - m_classInfo.startTime.toMSecsSinceEpoch();
}

qint64 ClassRoom::timeToEndClass() const
{
    return currentServerTimeStamp() - m_classInfo.endTime.toMSecsSinceEpoch();
}

bool ClassRoom::isNowClassTime() const
{
    return timeToStartClass() > 0 && timeToEndClass() < 0;
}

// Stars.

void ClassRoom::starNumberChanged(bool animate)
{
    QWidget* stars[StarCount] = { ui->star1, ui->star2, ui->star3, ui->star4, ui->star5 };
    for (int i = 0; i < StarCount; ++i) {
        stars[i]->setStyleSheet(
            QStringLiteral("border-image: url(%1);")
                .arg(QLatin1String(i < m_starNum ? ResourceNames::StarLight : ResourceNames::StarGrey)));
    }
    const int lastLit = m_starNum >= 1 && m_starNum <= StarCount ? m_starNum - 1 : -1;
    if (m_starEffects) {
        m_starEffects->close();
        m_starEffects = nullptr;
    }
    if (!animate || lastLit < 0)
        return;
    auto* effects = new DialogStartEffects(this, ui->starRootWidget, lastLit);
    effects->setAttribute(Qt::WA_DeleteOnClose);
    m_starEffects = effects;
    connect(
        effects, &DialogStartEffects::signal_animationFinished, this,
        [this] {
            for (int i = 0; i < ui->hLayoutStar->count(); ++i) {
                if (QWidget* star = ui->hLayoutStar->itemAt(i)->widget())
                    star->setVisible(true);
            }
            ui->starRootWidget->repaint();
        },
        Qt::DirectConnection);
    connect(effects, &QDialog::finished, this, [this] { m_starEffects = nullptr; });
    connect(effects, &QObject::destroyed, this, [this, effects] {
        if (m_starEffects == effects)
            m_starEffects = nullptr;
    });
    effects->show();
}

void ClassRoom::initUI_Star()
{
    m_starNum = 0;
    starNumberChanged(false);
}

void ClassRoom::clearClassRoomUI()
{
    m_chatBox->clearChatMessage();
    m_starNum = 0;
    starNumberChanged(false);
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    ui->remoteDefault->refreshOnlineStatus(false);
    ui->remoteDefault->setOnlineTextVisiable(false);
    ui->stackedWidgetLocalVideo->setCurrentWidget(ui->localDefault);
    ui->noPPTWidget->setNoClassText();
    ui->stackedPPTWidget->setCurrentWidget(ui->noPPTWidget);
    ui->stackedPPTWidget->update();
    m_classInfo.reset();
    m_classHelpManager->clearInfo();
    if (m_helpTimeMessageBox)
        m_helpTimeMessageBox->close();
}

// Fonts follow the width of the slide area, the teacher's video and the chat. The ratio is 1 until a positive
// width has been recorded as the base, so an early call before the areas have a width scales nothing.
void ClassRoom::adjustFontSize()
{
    const int width = ui->stackedPPTWidget->width() + ui->stackedWidgetRemoteVideo->width() + m_chatBox->width();
    if (m_firstScaling || m_baseWidth <= 0) {
        m_baseWidth = width;
        m_firstScaling = false;
    }
    const float ratio = m_baseWidth > 0 ? static_cast<float>(width) / static_cast<float>(m_baseWidth) : 1.0f;
    const auto scaled = [ratio](QWidget* widget, int base, int atLeastAbove, int floor) {
        int size = static_cast<int>(base * ratio);
        if (size <= atLeastAbove)
            size = floor;
        QFont font = widget->font();
        font.setPixelSize(size);
        widget->setFont(font);
    };
    scaled(ui->labelClass, m_baseFontClass, 19, 20);
    scaled(ui->labelLevel, m_baseFontLevel, 15, 16);
    scaled(ui->labelUnit, m_baseFontUnit, 15, 16);
    scaled(ui->noPPTWidget->m_noClassLabel, m_baseFontNoPPT, 15, 16);
    ui->remoteDefault->setNameAndOnlineFontSize(ratio);
}

void ClassRoom::deleteStudentAndTeacherPhoto()
{
    for (const char* name : { "/studentPhoto.jpg", "/teacherPhoto.jpg", "/projectDemo.jpg" }) {
        const QString path = cachePath + QLatin1String(name);
        if (!cachePath.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
    reportLog::qos(QStringLiteral("app_file"), QStringLiteral("deleteLocalFile"));
}
