/*
 * Loads what the classroom shows from its services and keeps the parts of the screen that depend
 * on it. Most requests go through sendClassRoomRequest, are judged and reported by serviceReplyOk,
 * then parsed and written to the widgets. The stars follow m_starNum, which has to be set before
 * starNumberChanged draws them. The rest works out class time from the server's clock, resets the
 * screen, scales its fonts and handles the pictures in the cache folder.
 */
#include "ClassRoom.h"

#include "CConfigJson.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "ClassRoomServiceGet.h"
#include "DialogMessageBox.h"
#include "DialogStartEffects.h"
#include "ImageLimits.h"
#include "LocalCameraDefaultWidget.h"
#include "NetRequestData.h"
#include "ParseJson.h"
#include "RemoteCameraMaskWidget.h"
#include "ThemeManager.h"
#include "Ui_ClassRoom.h"
#include "UserData.h"
#include "reportLog.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>

namespace {

// Has to match the widgets listed in starNumberChanged, and is also the highest star number that
// can be animated.
constexpr int StarCount = 5;

} // namespace

namespace {

void log(const QString& line)
{
    CLocalLog::ShareInstance()->log(line);
}

// The common frame of a classroom service reply: its event, then the failure line (with status and error text)
// or the success; true on success.
bool serviceReplyOk(const ClassRoomServiceGet::Reply& reply, const char* event, const char* failureLine)
{
    // Reported before the outcome is judged, so successes and failures both carry their error and
    // HTTP code.
    reportLog::qos(QLatin1String(event), QStringLiteral("error:%1 httpCode:%2").arg(reply.error).arg(reply.status));
    if (reply.ok())
        return true;
    // A null failureLine means that the caller writes its own line to the log.
    if (failureLine)
        CLocalLog::ShareInstance()->log(
            "%s failed! code:%d, msg=%s", failureLine, reply.status, reply.errorText.toUtf8().constData());
    return false;
}

} // namespace

// The four classroom service requests: the classroom base and the class id, "studentId" where it is asked for,
// the authorization header.
void ClassRoom::sendClassRoomRequest(
    const QString& path, bool withStudentId, std::function<void(const ClassRoomServiceGet::Reply&)> handler)
{
    // Only the class id goes into the path and needs segment(): the id "a/b" turns
    // "/class/%1/users" into "/class/a%2Fb/users". A second arg() on that result could take the
    // "%2" for a placeholder.
    QMap<QString, QString> query;
    if (withStudentId)
        query.insert(QStringLiteral("studentId"), m_userId);
    // Not every service path names the class.
    const QString route = path.contains(QLatin1String("%1")) ? path.arg(ClassRoomServiceGet::segment(m_classId)) : path;
    NetRequestData request(_classRoomInterfaceURLDomain() + route, query);
    request.SetRawHeaders({ { QStringLiteral("Authorization"), m_authorization } });
    ClassRoomServiceGet::send(this, request, std::move(handler));
}

// One reply describes both people. The teacher's name goes to the default page and to the camera
// mask, so it reads the same on either; the student's isMale chooses the photo in the chat and in
// the local video.
void ClassRoom::requestRoomUserInfo()
{
    sendClassRoomRequest(QStringLiteral("/api/learning/class/%1/users"), true, [this](const auto& reply) {
        if (!serviceReplyOk(reply, "app_ui_init_user", "requestRoomUserInfo"))
            return;
        log(QStringLiteral("requestRoomUserInfo success!"));
        UserData student;
        UserData teacher;
        ParseJson::parseRoomUserInfoFromJson(reply.body, student, teacher);
        ui->remoteDefault->setTeacherName(teacher.name);
        m_remoteCameraMaskWidget->setTeacherName(teacher.name);
        m_chatBox->setStudentPhoto(student.isMale);
        ui->localDefault->setStudentPhoto(student.isMale);
        m_studentIsMale = student.isMale;
        qDebug() << "----studentData.isMale" << (student.isMale ? "true" : "false");
    });
}

void ClassRoom::requestStarStatus()
{
    sendClassRoomRequest(QStringLiteral("/api/learning/class/%1/stars/info"), true, [this](const auto& reply) {
        if (!serviceReplyOk(reply, "app_ui_init_star", nullptr)) {
            log(QStringLiteral("RoomStarStatus failed!"));
            return;
        }
        m_starNum = ParseJson::parseStarNumFromJson(reply.body);
        CLocalLog::ShareInstance()->log("RoomStarStatus success!(%d)", m_starNum);
        // Drawn without the effect: this is the count the service already holds, not a star just
        // won.
        starNumberChanged(false);
    });
}

// The only one of the four requests sent without studentId. On failure the three labels keep their
// text.
void ClassRoom::requestClassTitle()
{
    sendClassRoomRequest(QStringLiteral("/api/learning/class/%1/lessons"), false, [this](const auto& reply) {
        if (!serviceReplyOk(reply, "app_ui_init_room", "requestClassTitle"))
            return;
        log(QStringLiteral("requestClassTitle success!"));
        QString lesson;
        QString level;
        QString unit;
        ParseJson::parseClassTitleInfoFromJson(reply.body, lesson, level, unit);
        ui->labelClass->setText(lesson);
        ui->labelLevel->setText(level);
        ui->labelUnit->setText(unit);
    });
}

void ClassRoom::requestHelpIssues()
{
    // m_helpIssuesState is 1 while the request is under way, 2 once the reply has succeeded and 3
    // after a failure.
    m_helpIssuesState = 1;
    sendClassRoomRequest(QStringLiteral("/api/learning/help/role/student/issues"), true, [this](const auto& reply) {
        // Has to be set before the check below, which returns on the same failure.
        if (!reply.ok())
            m_helpIssuesState = 3;
        if (!serviceReplyOk(reply, "app_ui_init_help", "requestHelpIssues"))
            return;
        // Set before the list is handed over, so code run by setHelpIssueList already reads 2.
        m_helpIssuesState = 2;
        log(QStringLiteral("requestHelpIssues success!"));
        ClassHelpManager::Catalogue issues;
        ParseJson::parseHelpIssueFromJson(reply.body, issues);
        m_classHelpManager->setHelpIssueList(issues);
    });
}

void ClassRoom::requestThemeCategory()
{
    // skinRequestUrl gives the complete address, so this request does not go through
    // sendClassRoomRequest and sets the same authorization header itself.
    const QString address = ThemeManager::skinRequestUrl(m_classId, m_userId, QStringLiteral("pcapp/theme/category"));
    qDebug() << "--------------requestThemeCategory" << address;
    reportLog::qos(QStringLiteral("app_theme_requestThemeCategory"), QStringLiteral("url: %1").arg(address));
    NetRequestData request(address);
    request.SetRawHeaders({ { QStringLiteral("Authorization"), m_authorization } });
    ClassRoomServiceGet::send(this, request, [this](const ClassRoomServiceGet::Reply& reply) {
        if (!serviceReplyOk(reply, "app_theme_requestThemeCategory", nullptr)) {
            qDebug() << "--------------requestThemeCategory--error";
            CLocalLog::ShareInstance()->log(
                "requestThemeCategory failed! code:%d, msg=%s", reply.status, reply.errorText.toUtf8().constData());
            return;
        }
        log(QStringLiteral("requestThemeCategory success!"));
        ParseJson::parseThemeCategoryFromJson(reply.body, m_themeCategoryList);
        qDebug() << "--------------requestThemeCategory" << reply.body;
        ThemeManager* themes = ThemeManager::getInstance();
        themes->DownloadThemeCategoryImg(m_themeCategoryList);
        themes->setClassInfo(m_classId, m_userId, m_authorization);
    });
}

namespace {

// Shared by every ClassRoom in the process, so the lookup outlives a single screen.
QString g_tobrinDomain;

} // namespace

QString ClassRoom::_classRoomTobrinQueryDomain()
{
    // Only a non-empty answer is kept; an empty one is looked up again at the next query.
    if (g_tobrinDomain.isEmpty())
        g_tobrinDomain = CConfigJson::ShareInstance()->serviceByKey(QStringLiteral("tobrin"));
    return g_tobrinDomain;
}

void ClassRoom::resetTobrinDomainForTests()
{
    // Without this, a domain found earlier in the process would hide a changed configuration.
    g_tobrinDomain.clear();
}

namespace {

void savePhoto(QNetworkReply* reply, const char* name)
{
    // An empty cachePath would put the photo at the root of the file system.
    if (reply->error() != QNetworkReply::NoError || cachePath.isEmpty())
        return;
    // Refused by its header above the pixel limit, before any pixel is decoded.
    const QImage photo = ImageLimits::fromData(reply->readAll());
    // A photo that is refused or cannot be decoded is null here, and the file saved before stays
    // in place.
    if (!photo.isNull())
        photo.save(cachePath + QLatin1String(name));
}

} // namespace

void ClassRoom::studentPhotoReplyFinished(QNetworkReply* reply)
{
    // The photo is written before the widget is told its role, and the widget is told even when
    // nothing was saved. The reply is released with deleteLater because it may still be inside the
    // signal that led here.
    savePhoto(reply, "/studentPhoto.jpg");
    ui->localDefault->SetIsTeacher(false);
    reply->deleteLater();
}

void ClassRoom::teacherPhotoReplyFinished(QNetworkReply* reply)
{
    savePhoto(reply, "/teacherPhoto.jpg");
    ui->remoteDefault->SetIsTeacher(true);
    reply->deleteLater();
}

// Class time: the server's clock is the screen's clock plus the offset the room information gave.

qint64 ClassRoom::currentServerTimeStamp() const
{
    return ClassRoomClock::nowMs() + m_serverTimeOffset;
}

// Despite the name, this is the time since the start: ten minutes before class it is -600000, and
// it turns positive once the start has passed.
qint64 ClassRoom::timeToStartClass() const
{
    return currentServerTimeStamp() - m_classInfo.startTime.toMSecsSinceEpoch();
}

// Same sign as timeToStartClass: negative until the end time, positive after it.
qint64 ClassRoom::timeToEndClass() const
{
    return currentServerTimeStamp() - m_classInfo.endTime.toMSecsSinceEpoch();
}

// Both comparisons are strict, so the exact millisecond of the start or of the end does not count
// as class time.
bool ClassRoom::isNowClassTime() const
{
    return timeToStartClass() > 0 && timeToEndClass() < 0;
}

// Stars.

void ClassRoom::starNumberChanged(bool animate)
{
    // With m_starNum at 3 the first three stars are lit and the last two are grey. A number above
    // five lights them all, one below 1 none.
    QWidget* stars[StarCount] = { ui->star1, ui->star2, ui->star3, ui->star4, ui->star5 };
    for (int i = 0; i < StarCount; ++i) {
        stars[i]->setStyleSheet(
            QStringLiteral("border-image: url(%1);")
                .arg(QLatin1String(i < m_starNum ? ResourceNames::StarLight : ResourceNames::StarGrey)));
    }
    // Index of the star to animate: 3 gives 2, while 0 and 6 give -1, which draws the row but
    // starts no effect.
    const int lastLit = m_starNum >= 1 && m_starNum <= StarCount ? m_starNum - 1 : -1;
    // A running effect is closed on every redraw, also when no new one follows.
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
        [this, effects] {
            if (effects != m_starEffects)
                return; // an effect already replaced by a later star
            // Brings back any star hidden during the effect. Layout items that are not widgets
            // give null and are skipped.
            for (int i = 0; i < ui->hLayoutStar->count(); ++i) {
                if (QWidget* star = ui->hLayoutStar->itemAt(i)->widget())
                    star->setVisible(true);
            }
            ui->starRootWidget->repaint();
        },
        Qt::DirectConnection);
    connect(effects, &QDialog::finished, this, [this] { m_starEffects = nullptr; });
    // The old dialog can be destroyed after a newer one has been stored, so the pointer is cleared
    // only if it still names this dialog.
    connect(effects, &QObject::destroyed, this, [this, effects] {
        if (m_starEffects == effects)
            m_starEffects = nullptr;
    });
    effects->show();
}

// Also ends an effect still running, since starNumberChanged closes it before anything else.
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
    // Set directly, because showInSlideArea would only remember the page while the project picture
    // is up.
    ui->stackedPPTWidget->setCurrentWidget(ui->noPPTWidget);
    m_slideAreaPage = ui->noPPTWidget;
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
    // The first usable width becomes the base: with 1200 recorded, a later 1500 gives a ratio of
    // 1.25. Setting m_firstScaling again would take a new base.
    if (m_firstScaling || m_baseWidth <= 0) {
        m_baseWidth = width;
        m_firstScaling = false;
    }
    const float ratio = m_baseWidth > 0 ? static_cast<float>(width) / static_cast<float>(m_baseWidth) : 1.0f;
    // The size is cut to a whole number and then held at a minimum: base 18 at 1.25 gives 22,
    // while base 30 at 0.5 gives 15, which the class label raises to 20.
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
    // These names repeat the ones used by the photo handlers and by ProjectDemoFile, so they have
    // to change together. With the project picture gone, the next status 1 downloads it again
    // instead of showing the old one.
    for (const char* name : { "/studentPhoto.jpg", "/teacherPhoto.jpg", "/projectDemo.jpg" }) {
        const QString path = cachePath + QLatin1String(name);
        if (!cachePath.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
    reportLog::qos(QStringLiteral("app_file"), QStringLiteral("deleteLocalFile"));
}
