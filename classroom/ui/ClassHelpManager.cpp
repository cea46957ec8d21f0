/*
 * Sends a student's help request, or its cancellation, to the classroom gateway by HTTP POST and
 * keeps the help popups in step with the student's help status. A popup's signal enters a slot
 * that marks the popup as busy and posts; the reply returns as a result signal to a second slot,
 * which changes the shared status only on success. From there the notices' count-downs are started
 * or reset and, if a popup is open, the fitting one replaces it. The user, class and authorization
 * values must be set before a send, because the address, body and header are built from them.
 */
#include "ClassHelpManager.h"

#include "CConfigJson.h"
#include "CLocalLog.h"
#include "DialogClassHelp.h"
#include "DialogClassHelpResolved.h"
#include "DialogClassHelpSended.h"
#include "DialogMessageBox.h"
#include "NetRequestData.h"
#include "NetworkManager.h"
#include "ParseJson.h"
#include "ResourceNames.h"
#include "reportLog.h"

#include <QDebug>
#include <QNetworkReply>
#include <QUrl>
#include <QWidget>

namespace {

QString& cachedHelpDomain()
{
    static QString domain;
    return domain;
}

} // namespace

QString classRoomHelpDomain()
{
    // Held by reference so that the assignment below fills the cache itself; a copy would repeat
    // the lookup at every call.
    QString& domain = cachedHelpDomain();
    if (domain.isEmpty())
        domain = CConfigJson::ShareInstance()->serviceByKey(QStringLiteral("learning"));
    return domain;
}

void resetClassRoomHelpDomain()
{
    cachedHelpDomain().clear();
}

// The text keys sort as text, not by number: {3: "a", 12: "b"} comes out in the order "12", "3".
// Nothing is lost by that, because _mapString_mapInt restores the numeric order.
QMap<QString, QVariant> _mapInt_mapString(const QMap<int, QString>& ids)
{
    QMap<QString, QVariant> out;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        out.insert(QString::number(it.key()), QVariant(it.value()));
    return out;
}

// Expects keys as _mapInt_mapString writes them. A key that is not a decimal number turns into 0,
// so two such keys would share one entry.
QMap<int, QString> _mapString_mapInt(const QMap<QString, QVariant>& ids)
{
    QMap<int, QString> out;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        out.insert(it.key().toInt(nullptr, 10), it.value().toString());
    return out;
}

ClassHelpManager::ClassHelpManager(QWidget* parent, QPushButton* helpButton, Tobrin_Help_Impl& studentHelp)
    : QObject(parent)
    , m_studentHelp(studentHelp)
{
    m_dialogClassHelp = new DialogClassHelp(parent, helpButton);
    connect(m_dialogClassHelp, &DialogClassHelp::signal_sendHelp, this, &ClassHelpManager::slot_sendHelpToServer);
    // The manager listens to its own result signals, so a send started directly through
    // sendRequestHelp updates the status just as one started from the popup does.
    connect(this, &ClassHelpManager::signal_sendRequestHelpResult, this, &ClassHelpManager::slot_sendRequestHelpResult);
    m_dialogSended = new DialogClassHelpSended(parent, helpButton);
    connect(
        m_dialogSended, &DialogClassHelpSended::signal_cancelHelp, this, &ClassHelpManager::slot_cancelHelpToServer);
    connect(this, &ClassHelpManager::signal_sendCancelHelpResult, this, &ClassHelpManager::slot_sendCancelHelpResult);
    // Both notices are the same class in different modes; accepted from either one is taken as the
    // end of its count-down.
    m_dialogResolved = new DialogClassHelpResolved(parent, helpButton, DialogClassHelpResolved::Resolved);
    connect(m_dialogResolved, &QDialog::accepted, this, [this] { onCountDownEnd(m_dialogResolved); });
    m_dialogCancelled = new DialogClassHelpResolved(parent, helpButton, DialogClassHelpResolved::Cancelled);
    connect(m_dialogCancelled, &QDialog::accepted, this, [this] { onCountDownEnd(m_dialogCancelled); });
}

ClassHelpManager::~ClassHelpManager() = default;

void ClassHelpManager::setClassRoomInfo(const QString& userId, const QString& classId, const QString& authorization)
{
    m_userId = userId;
    m_classId = classId;
    m_authorization = authorization;
}

void ClassHelpManager::setHelpIssueList(const Catalogue& issues)
{
    // catalogue() hands out a reference to m_issues, so the argument may be the member itself; the
    // copy is then skipped, but the popup still gets its list again.
    if (&issues != &m_issues)
        m_issues = issues;
    m_dialogClassHelp->setHelpIssueList(m_issues);
}

// Each branch closes three popups and shows the fourth, so no two of them stay open together.
// Status 1 is a request in progress, 0 a resolved one and 2 a cancelled one.
void ClassHelpManager::showUI()
{
    switch (m_studentHelp.status) {
    case 1:
        m_dialogSended->setSendHelpList(m_studentHelp.issues);
        m_dialogClassHelp->close();
        m_dialogResolved->close();
        m_dialogCancelled->close();
        m_dialogSended->show();
        break;
    case 0:
    case 2: {
        DialogClassHelpResolved* notice = m_studentHelp.status == 0 ? m_dialogResolved : m_dialogCancelled;
        DialogClassHelpResolved* other = m_studentHelp.status == 0 ? m_dialogCancelled : m_dialogResolved;
        m_dialogSended->close();
        other->close();
        // A notice is shown only while its count is above 0. With status 2 and a count of 5 the
        // cancelled notice opens; with a count of 0 the issue list opens instead, so the student
        // can ask again.
        if (notice->count() > 0) {
            m_dialogClassHelp->close();
            notice->show();
        } else {
            notice->close();
            m_dialogClassHelp->show();
        }
        break;
    }
    default:
        m_dialogSended->close();
        m_dialogResolved->close();
        m_dialogCancelled->close();
        m_dialogClassHelp->show();
        break;
    }
}

// Call it after the status has been written, since it only reads it. An unknown status returns
// early and leaves both count-downs and popups as they were.
void ClassHelpManager::refreshStudentHelpStatus()
{
    switch (m_studentHelp.status) {
    case 0:
        m_dialogResolved->startCountTimer();
        break;
    case 2:
        m_dialogCancelled->startCountTimer();
        break;
    case 1:
        m_dialogCancelled->resetCountRef();
        m_dialogResolved->resetCountRef();
        break;
    default:
        return;
    }
    // A change of status replaces a popup that is already open but never opens one by itself.
    if (anyPopupOpen())
        showUI();
}

// Drops the class data and closes the windows; the popups stay allocated for the next class, and
// the student's status is not touched here. The confirmation box exists only after a first cancel
// request, hence the null check.
void ClassHelpManager::clearInfo()
{
    m_issues.clear();
    m_userId.clear();
    m_classId.clear();
    m_authorization.clear();
    m_dialogClassHelp->setHelpStatus(0);
    m_dialogClassHelp->close();
    m_dialogSended->setCancelStatus(0);
    m_dialogSended->close();
    m_dialogResolved->close();
    m_dialogCancelled->close();
    if (m_cancelBox)
        m_cancelBox->close();
}

void ClassHelpManager::closeAllWindowByKillFocus()
{
    m_dialogClassHelp->close();
    m_dialogSended->close();
    m_dialogResolved->close();
    m_dialogCancelled->close();
}

void ClassHelpManager::postHelpStatus(const QString& status, const QMap<int, QString>& ids, bool cancel,
    const char* operation, std::function<void(bool)> done)
{
    // The class id comes from the service: it is one path segment, whatever it holds.
    const QString classId = QString::fromLatin1(QUrl::toPercentEncoding(m_classId));
    // The three values are filled in by one arg call on purpose. A class id "a/b" is encoded as
    // "a%2Fb", and a chained arg would take the "%2" in it for the next placeholder.
    const QString url = QStringLiteral("%1/rest/classroomgw/api/learning/help/class/%2/status/%3")
                            .arg(classRoomHelpDomain(), classId, status);
    QMap<QString, QString> query;
    query.insert(QStringLiteral("status"), status);
    QStringList issue;
    // The map is walked in ascending key order, so issues 12 and 3 give "3,12".
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        issue << QString::number(it.key());
    if (!issue.isEmpty())
        query.insert(QStringLiteral("issue"), issue.join(QLatin1Char(',')));
    NetRequestData::KnownHeaders known;
    known.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    NetRequestData request(url, query, known);
    request.SetRawHeaders({ { QStringLiteral("Authorization"), m_authorization } });

    // Each request has its own NetworkManager without a parent; the reply handler is what frees
    // it.
    auto* manager = new NetworkManager();
    QPointer<ClassHelpManager> self(this);
    const QString name = QString::fromLatin1(operation);
    // The network manager, not this object, is the connection's context: the handler still runs
    // and frees the reply after the help manager is gone.
    connect(
        manager, &NetworkManager::postResult, manager,
        [manager, self, name, done](QNetworkReply* reply) {
            // A request that got no HTTP answer has no status attribute; toInt makes that 0, which
            // counts as a failure.
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->readAll();
            const bool ok = code == 200 && reply->error() == QNetworkReply::NoError;
            if (ok)
                CLocalLog::ShareInstance()->log(QStringLiteral("%1 success!").arg(name));
            else
                CLocalLog::ShareInstance()->log(
                    "%s failed! code:%d, msg=%s", qPrintable(name), code, reply->errorString().toUtf8().constData());
            // The done callbacks capture the raw this pointer, so they may run only while the help
            // manager is alive.
            if (self)
                done(ok);
            reply->deleteLater();
            manager->deleteLater();
        },
        Qt::QueuedConnection);
    // UTF-8 keeps any text of the body (the same bytes as before for ASCII).
    manager->Post(request, ParseJson::buildSendHelpJson(ids, m_classId, cancel).toUtf8());
}

// An empty set fails at once, without a request, and its result signal is emitted before this
// method returns.
void ClassHelpManager::sendRequestHelp(const QMap<int, QString>& ids)
{
    if (ids.isEmpty()) {
        qDebug() << "sendRequestHelp: ids is null!";
        emit signal_sendRequestHelpResult(false, ids);
        return;
    }
    postHelpStatus(QStringLiteral("StudentHavingProblem"), ids, false, "sendRequestHelp",
        [this, ids](bool ok) { emit signal_sendRequestHelpResult(ok, ids); });
}

void ClassHelpManager::sendCancelHelp(const QMap<int, QString>& ids)
{
    postHelpStatus(QStringLiteral("StudentCancel"), ids, true, "sendCancelHelp",
        [this](bool ok) { emit signal_sendCancelHelpResult(ok); });
}

void ClassHelpManager::slot_sendHelpToServer(QMap<int, QString> ids)
{
    reportLog::localUIClicked(QStringLiteral("send_help"));
    // Must come before the send: for an empty set the result slot runs inside sendRequestHelp and
    // sets the status back to 0, which the opposite order would overwrite with 1.
    m_dialogClassHelp->setHelpStatus(1);
    sendRequestHelp(ids);
}

void ClassHelpManager::slot_sendRequestHelpResult(bool isSuccess, QMap<int, QString> ids)
{
    // Reset on failure too, so the popup leaves its busy state whatever the answer was.
    m_dialogClassHelp->setHelpStatus(0);
    if (!isSuccess)
        return;
    m_studentHelp.status = 1;
    m_studentHelp.issues = ids;
    refreshStudentHelpStatus();
}

void ClassHelpManager::slot_cancelHelpToServer(QMap<int, QString> _ids)
{
    reportLog::localUIClicked(QStringLiteral("cancle_send_help"));
    // The box is built once and reused, so its buttons are connected once; only the ids change
    // from one press to the next.
    if (!m_cancelBox) {
        m_cancelBox = new DialogMessageBox(qobject_cast<QWidget*>(parent()));
        m_cancelBox->setTitle(QStringLiteral("Help"), QStringLiteral("求助"),
            QStringLiteral("border-image: url(%1);").arg(QLatin1String(ResourceNames::MessageBoxQuestion)));
        m_cancelBox->setText(QStringLiteral("确定取消本次请求？"), QString());
        m_cancelBox->setBtnText(QStringLiteral("确定"), QStringLiteral("再想想"));
        connect(m_cancelBox, &DialogMessageBox::signal_clickedBtnLeft, this, &ClassHelpManager::onCancelConfirmed);
        connect(m_cancelBox, &DialogMessageBox::signal_clickedBtnRight, this, [] {});
    }
    // The ids travel with the box as a property until the student confirms; a later press replaces
    // them.
    m_cancelBox->setProperty("ids", QVariant(_mapInt_mapString(_ids)));
    m_cancelBox->show();
}

void ClassHelpManager::onCancelConfirmed()
{
    const QMap<int, QString> ids = _mapString_mapInt(m_cancelBox->property("ids").toMap());
    m_dialogSended->setCancelStatus(1);
    sendCancelHelp(ids);
}

// A failed cancellation leaves status 1 and the issues in place, so the request still counts as
// open.
void ClassHelpManager::slot_sendCancelHelpResult(bool isSuccess)
{
    m_dialogSended->setCancelStatus(0);
    if (!isSuccess)
        return;
    m_studentHelp.status = 2;
    m_studentHelp.issues.clear();
    refreshStudentHelpStatus();
}

// QDialog hides itself before it emits accepted, so isVisible() can no longer tell whether the
// notice was open; openAtEnd() supplies that.
void ClassHelpManager::onCountDownEnd(DialogClassHelpResolved* notice)
{
    m_dialogClassHelp->setHelpStatus(0);
    // The notice open at the end turns into the issue list; with every help popup closed nothing opens (the next
    // help click shows the issue list).
    if (notice->openAtEnd() || anyPopupOpen())
        showUI();
}

// The cancel confirmation does not count as a help popup here.
bool ClassHelpManager::anyPopupOpen() const
{
    return m_dialogClassHelp->isVisible() || m_dialogSended->isVisible() || m_dialogResolved->isVisible()
        || m_dialogCancelled->isVisible();
}
