/*
 * Polls a class service and turns each reply into changes on the screen. A query goes out from
 * slot_tobrinQuery, and handleTobrinReply acts on the answer: a line switch or a forced quit ends
 * the handling at once, otherwise the help notices and the project picture are brought up to date.
 * Requests remember m_classStops when they are sent, and their replies are dropped if the number
 * has changed since. While m_projectDemoShowing is set the project picture owns the slide area;
 * pages passed to showInSlideArea are then only remembered in m_slideAreaPage and appear when the
 * picture ends.
 */
#include "ClassRoom.h"

#include "CLocalLog.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "ClassRoomServiceGet.h"
#include "DialogForceQuitRoom.h"
#include "HelpInfoWidget.h"
#include "ImageLimits.h"
#include "NetRequestData.h"
#include "ParseJson.h"
#include "ProjectDemoPopWidget.h"
#include "ProjectDemoWidget.h"
#include "ThemeManager.h"
#include "TobrinQueryResult.h"
#include "Ui_ClassRoom.h"
#include "Util.h"
#include "reportLog.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace {

// Both times are in milliseconds and pass through ClassRoomClock::delay before a timer gets them,
// so the real wait is what that function returns.
constexpr int TobrinQueryIntervalMs = 3000;
constexpr int HelpNoticeMs = 5000;
// Dynamic property on this widget that remembers between replies that the teacher was asking for
// help. Before it is first set it reads as 0.
const char* const TeacherHelping = "teacher_helping";
const char* const ProjectDemoFile = "/projectDemo.jpg";

// Only these two fields decide whether the help state changed; when both are equal,
// tobrinHelpChanged leaves that side alone.
bool sameHelp(const Tobrin_Help_Impl& a, const Tobrin_Help_Impl& b)
{
    return a.status == b.status && a.issues == b.issues;
}

} // namespace

// Starting again while the timer runs sends one extra query at once but leaves the timer's rhythm
// as it is. Stopping halts both timers but does not cancel a query already sent; its reply is
// filtered in slot_tobrinQuery.
void ClassRoom::startTobrinQueryInterface(bool start)
{
    if (!start) {
        m_tobrinQueryTimer.stop();
        m_helpInfoTimer.stop();
        return;
    }
    slot_tobrinQuery();
    if (m_tobrinQueryTimer.isActive())
        return;
    m_tobrinQueryTimer.setInterval(ClassRoomClock::delay(TobrinQueryIntervalMs));
    m_tobrinQueryTimer.start();
}

void ClassRoom::slot_tobrinQuery()
{
    // The three values go into one arg() call on purpose. An encoded id can hold "%2F", and
    // chained arg() calls could take its "%2" for a placeholder.
    const QString address = QStringLiteral("%1/class/%2/native/student/%3/events")
                                .arg(_classRoomTobrinQueryDomain(), ClassRoomServiceGet::segment(m_classId),
                                    ClassRoomServiceGet::segment(m_userId));
    const QMap<QString, QString> query {
        { QStringLiteral("vendor"), QString::number(m_classInfo.vendor) },
        { QStringLiteral("lineCode"), QString::number(m_classInfo.lineCode) },
        { QStringLiteral("supplierCode"), QString::number(m_classInfo.supplierCode) },
    };
    NetRequestData request(address, query);
    request.SetRawHeaders({ { QStringLiteral("Authorization"), m_authorization } });
    // A reply that comes after the class began to stop (force quit, kick-off, line switch, refresh) is too late.
    const quint64 stops = m_classStops;
    ClassRoomServiceGet::send(this, request, [this, stops](const ClassRoomServiceGet::Reply& reply) {
        // Comparing the number as well as the flag also catches a stop that has already finished
        // by the time the reply arrives.
        if (stops != m_classStops || m_stopping)
            return;
        // A failed poll changes nothing on the screen; the help state and the picture stay as the
        // last good reply left them.
        if (!reply.ok()) {
            qDebug("tobrin failed! code:%d, msg=%s", reply.status, reply.errorText.toUtf8().constData());
            return;
        }
        handleTobrinReply(reply.body);
    });
}

void ClassRoom::handleTobrinReply(const QByteArray& body)
{
    TobrinQueryResult result;
    ParseJson::parseTobrinQueryFromJson(body, result);

    // Either event name opens this block, but the switch is told by eventSwitch alone and the
    // forced quit by newEventType alone. Any other event falls through to the help and picture
    // handling below.
    if (!result.eventType.isEmpty() || !result.newEventType.isEmpty()) {
        if (result.eventSwitch) {
            SwitchLineClassRoom(result.lineCode);
            return;
        }
        if (result.newEventType == QLatin1String("forcequit")) {
            // The class result is handled before the dialog opens, while slot_btnLeaveRoom_clicked
            // waits until the dialog is finished, so the student can read the text first.
            slot_leaveClassResult();
            reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("leave becase forcequit!"));
            const QString text = result.msg.isEmpty()
                ? QStringLiteral("发现有违规言论！为维护健康的学习环境，系统即将关闭教室。如有疑问，请与fireman联系。")
                : result.msg;
            // One dialog at most: another forcequit reply that comes while it is open does not
            // stack a second one. It is shown without blocking, and the pointer is cleared when it
            // finishes because the dialog then deletes itself.
            if (!m_dialogForceQuitRoom) {
                auto* dialog = new DialogForceQuitRoom(this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                m_dialogForceQuitRoom = dialog;
                dialog->setText(text);
                connect(dialog, &QDialog::finished, this, [this] {
                    m_dialogForceQuitRoom = nullptr;
                    slot_btnLeaveRoom_clicked();
                });
                dialog->show();
            }
            return;
        }
    }

    // With both statuses at -1 the stored help state is kept. If either one is set, both sides are
    // stored, a -1 included.
    if (result.teacherHelp.status != -1 || result.studentHelp.status != -1) {
        // The comparison has to come before the two assignments, or nothing would ever count as
        // changed.
        const bool teacherChanged = !sameHelp(result.teacherHelp, m_teacherHelp);
        const bool studentChanged = !sameHelp(result.studentHelp, m_studentHelp);
        m_teacherHelp = result.teacherHelp;
        m_studentHelp = result.studentHelp;
        tobrinHelpChanged(teacherChanged, studentChanged);
    }

    // 1 shows the picture, 2 ends it, and other values leave the slide area alone. While the
    // status stays at 1 each poll comes here again, and the file in the cache spares a new
    // download.
    if (result.projectDemoStatus == 1) {
        reportLog::qos(QStringLiteral("app_projectDemo"), QStringLiteral("openEvent"));
        const QString path = cachePath + QLatin1String(ProjectDemoFile);
        if (!cachePath.isEmpty() && QFile::exists(path)) {
            reportLog::qos(QStringLiteral("app_projectDemo"), QStringLiteral("exist"));
            showProjectDemo(path);
        } else {
            reportLog::qos(QStringLiteral("app_projectDemo"), QStringLiteral("requestUrl"));
            requestProjectDemo(result.projectDemoUrl);
        }
    } else if (result.projectDemoStatus == 2) {
        // The page to return to is the one last passed to showInSlideArea, so a slide that came
        // while the picture was up appears now.
        m_projectDemoShowing = false;
        ui->stackedPPTWidget->setCurrentWidget(slideAreaPage());
        m_projectDemoPopWidget->hide();
        m_projectDemoPopWidget->setEnabled(false);
    }
}

void ClassRoom::showInSlideArea(QWidget* page)
{
    m_slideAreaPage = page;
    if (!m_projectDemoShowing)
        ui->stackedPPTWidget->setCurrentWidget(page);
}

// What the slide area shows under the project picture: its last page while that is still in the area, else the
// no-slide page.
QWidget* ClassRoom::slideAreaPage() const
{
    // The picture's own page is refused as well, since returning it would leave the picture up
    // after it has ended.
    QWidget* page = m_slideAreaPage.data();
    if (page && ui->stackedPPTWidget->indexOf(page) >= 0 && page != ui->PPTProjectDemo)
        return page;
    return ui->noPPTWidget;
}

// Sets the page directly and not through showInSlideArea, so m_slideAreaPage still holds the page
// to go back to. The tips popup is left out once m_projectDemoTipsClosed is set.
void ClassRoom::showProjectDemo(const QString& path)
{
    ui->PPTProjectDemo->setPPTName(path);
    ui->PPTProjectDemo->update();
    ui->stackedPPTWidget->setCurrentWidget(ui->PPTProjectDemo);
    m_projectDemoShowing = true;
    if (!m_projectDemoTipsClosed) {
        m_projectDemoPopWidget->setVisible(true);
        m_projectDemoPopWidget->setEnabled(true);
        setWidgetPosition(size());
    }
}

void ClassRoom::requestProjectDemo(const QString& address)
{
    const QUrl url(address);
    // Only a web address is fetched: any other scheme (file: among them) could read local files.
    if (!ClassRoomServiceGet::pictureAddressAllowed(url)) {
        CLocalLog::ShareInstance()->log("requestProjectDemo refused: %s", address.toUtf8().constData());
        return;
    }
    NetRequestData request(address);
    const quint64 stops = m_classStops;
    ClassRoomServiceGet::send(this, request, [this, stops](const ClassRoomServiceGet::Reply& reply) {
        if (stops != m_classStops || m_stopping)
            return;
        if (!reply.ok()) {
            reportLog::qos(QStringLiteral("app_projectDemo_request_error"),
                QStringLiteral("statusCode:%1, data:%2").arg(reply.status).arg(reply.errorText));
            CLocalLog::ShareInstance()->log(
                "requestProjectDemo failed! code:%d, msg=%s", reply.status, reply.errorText.toUtf8().constData());
            return;
        }
        reportLog::qos(QStringLiteral("app_projectDemo"), QStringLiteral("requestUrl_success"));
        const QString path = cachePath + QLatin1String(ProjectDemoFile);
        // Judged by its header and kept as it came: the page decodes it once, at the size it is shown.
        const QSize size = ImageLimits::headerSize(reply.body);
        // An unreadable header, an empty size or one above the limit refuses the picture. The kept
        // file goes too, because showProjectDemo still runs below and would otherwise show an
        // earlier picture.
        if (!size.isValid() || size.isEmpty() || ImageLimits::tooLarge(size)) {
            CLocalLog::ShareInstance()->log(
                "requestProjectDemo refused: no picture within the limit (%dx%d)", size.width(), size.height());
            if (!cachePath.isEmpty())
                QFile::remove(path);
        } else if (!cachePath.isEmpty() && Util_CreateMutilDir(cachePath)) {
            // QSaveFile replaces the target only at commit, so a failed open or a short write
            // skips the commit and never leaves half a picture under this name.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
                CLocalLog::ShareInstance()->log("requestProjectDemo: the picture could not be kept");
        }
        showProjectDemo(path);
    });
}

void ClassRoom::tobrinHelpChanged(bool teacherChanged, bool studentChanged)
{
    if (teacherChanged) {
        // A timer still running for an earlier notice must not hide the text set below.
        m_helpInfoTimer.stop();
        QString text;
        const int helping = property(TeacherHelping).toInt();
        switch (m_teacherHelp.status) {
        case 0:
        case 2:
            // An end is announced only after a help that was seen here. A first reply with status
            // 0 therefore gives no notice, while 1 followed by 0 does.
            if (helping != 0) {
                setProperty(TeacherHelping, 0);
                text = m_teacherHelp.status == 0 ? QStringLiteral("Teacher求助问题已解决")
                                                 : QStringLiteral("Teacher求助问题已取消");
                m_helpNoticeStatus = m_teacherHelp.status;
                m_helpInfoTimer.start(ClassRoomClock::delay(HelpNoticeMs));
            }
            break;
        case 1:
            setProperty(TeacherHelping, 1);
            if (!m_teacherHelp.issues.isEmpty()) {
                QStringList entries;
                int position = 0;
                // Numbering starts at 0, so the issues A and B read "0.A,1.B". Without issues the
                // text stays empty, which hides the widget below.
                for (auto it = m_teacherHelp.issues.cbegin(); it != m_teacherHelp.issues.cend(); ++it)
                    entries << QStringLiteral("%1.%2").arg(position++).arg(it.value());
                text = QStringLiteral("Teacher正在求助中:") + entries.join(QLatin1Char(','));
            }
            break;
        default:
            break;
        }
        ui->helpInfoWidget->setLabelText(text);
        ui->helpInfoWidget->setVisible(!text.isEmpty());
        ui->helpInfoWidget->setTextTickerVisible(!text.isEmpty());
    }
    if (studentChanged)
        m_classHelpManager->refreshStudentHelpStatus();
}

void ClassRoom::onHelpInfoTimeout()
{
    // The notice goes only if the status is still the one it was shown for. After a notice for 0,
    // a new help with status 1 keeps its own text.
    if (m_teacherHelp.status != m_helpNoticeStatus)
        return;
    ui->helpInfoWidget->setLabelText(QString());
    ui->helpInfoWidget->setVisible(false);
    ui->helpInfoWidget->setTextTickerVisible(false);
}
