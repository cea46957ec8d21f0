/*
 * Shows interactive courseware in an embedded browser view inside the slide area and feeds it
 * commands. A courseware info event leads, by line type, to the vendor container or to the own
 * one; either replaces the view on screen and waits for its page to report ready. Events arriving
 * before that are copied into a bounded queue and replayed through customEvent afterwards.
 * Readiness and close handlers first compare their view with m_dynamicCoursewareView, so a view
 * being closed cannot act for its successor, and losing the current view empties the queue.
 */
#include "ClassRoom.h"

#include "CConfigJson.h"
#include "CefTopLevelWidgetBase.h"
#include "CefView.h"
#include "CustomNoPPTWidget.h"
#include "DisplayDynamicCoursewareInfoEvent.h"
#include "DisplayDynamicCoursewareInfoEvent_bz.h"
#include "DownloadThread.h"
#include "DynamicCoursewareHistoryEvent_bz.h"
#include "DynamicCoursewarePPTBroadcastEventEvent.h"
#include "DynamicCoursewarePPTRetrieveEvent.h"
#include "DynamicCoursewarePPTStatusEvent.h"
#include "DynamicCoursewarePPTStatusEvent_bz.h"
#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "Ui_ClassRoom.h"
#include "reportLog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace {

// The own line's domain in use, shared by every view of the run.
int s_ownDomainIndex = 0;
QString s_ownContainerPageForTests;

// Percent-encodes the UTF-8 form, so a '&' or '=' inside an id cannot split the query: "a&b"
// becomes "a%26b". The result is plain ASCII, which makes fromLatin1 lossless.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString hexAddress(const void* p)
{
    // Upper case is applied to the digits before they are inserted, so the prefix stays "0x", as
    // in 0x1A2B; a null pointer prints 0x0.
    return QStringLiteral("0x%1").arg(QString::number(reinterpret_cast<quintptr>(p), 16).toUpper());
}

QStringList ownDomains()
{
    return CConfigJson::ShareInstance()->dynamicPPTDomainList(QStringLiteral("bz"));
}

QString ownContainerPage()
{
    if (!s_ownContainerPageForTests.isEmpty())
        return s_ownContainerPageForTests;
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/render/web/bzcontainer.html"))
        .toString();
}

// The cast is unchecked: the caller must pick Event by the event's type number. Only data is
// carried over, and the caller owns the copy.
template <typename Event> QEvent* copyWithData(QEvent* event)
{
    auto* copy = new Event;
    copy->data = static_cast<Event*>(event)->data;
    return copy;
}

// A held copy: the posted event itself is deleted after handling.
QEvent* copyOf(QEvent* event)
{
    // Each number must stay paired with the class that is posted under it, because the casts below
    // trust it. A new kind of event that should survive the wait for the page needs a case here.
    switch (static_cast<int>(event->type())) {
    case 9012:
        return copyWithData<DynamicCoursewarePPTStatusEvent>(event);
    case 9013:
        return copyWithData<DynamicCoursewarePPTRetrieveEvent>(event);
    case 9014:
        return copyWithData<DynamicCoursewarePPTBroadcastEventEvent>(event);
    // The two events of the own line keep their payload in fields other than data, so they are
    // copied by hand.
    case 9112: {
        auto* copy = new DynamicCoursewarePPTStatusEvent_bz;
        copy->status = static_cast<DynamicCoursewarePPTStatusEvent_bz*>(event)->status;
        return copy;
    }
    case 9113: {
        auto* source = static_cast<DynamicCoursewareHistoryEvent_bz*>(event);
        auto* copy = new DynamicCoursewareHistoryEvent_bz;
        copy->history = source->history;
        // The replay sends this time along with the history, so the copy has to keep it.
        copy->timestamp = source->timestamp;
        return copy;
    }
    // Null tells holdCoursewareEvent that this kind of event is not held.
    default:
        return nullptr;
    }
}

} // namespace

void ClassRoom::setOwnContainerPageForTests(const QString& url)
{
    s_ownContainerPageForTests = url;
}

void ClassRoom::resetCoursewareDomainIndexForTests()
{
    s_ownDomainIndex = 0;
}

// Empty when no host is configured; createDynamicCoursewareWidget then removes the old view and
// creates no new one.
QString ClassRoom::vendorContainerUrl() const
{
    const QString host = CConfigJson::ShareInstance()->dcwHost;
    if (host.isEmpty())
        return QString();
    // Both values go in with a single arg call, which replaces the markers in one pass. With two
    // chained calls an encoded "%20" in the room id could itself be taken for a marker.
    return DownloadThread::hostOrigin(host)
        + QStringLiteral("/dcw/app/container?roomId=%1&uid=%2")
              .arg(encoded(m_classInfo.classroom), encoded(m_classInfo.userId));
}

QString ClassRoom::_buildBZCoursewareUrl(const QString& domain, const QString& sn) const
{
    // The parameters stand behind the '#', so they belong to the fragment: the browser does not
    // send them to the server, and the page's script has to read them.
    return domain + QStringLiteral("/#/courseware/interactive?role=2") + QStringLiteral("&sn=") + encoded(sn)
        + QStringLiteral("&classid=") + encoded(m_classId) + QStringLiteral("&userid=") + encoded(m_userId)
        + QStringLiteral("&roomid=") + encoded(m_classInfo.classroom);
}

// The first entry is the command's name and the rest are its arguments, in the order the page
// expects them. Texts go out as UTF-8, and without a view the command is dropped.
void ClassRoom::sendCoursewareCommand(const QStringList& command)
{
    if (!m_dynamicCoursewareView)
        return;
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(command.size()));
    for (const QString& text : command)
        texts.push_back(text.toUtf8().toStdString());
    m_dynamicCoursewareView->V8HandlerExecute(QStringLiteral("cmd"), std::move(texts));
}

void ClassRoom::createDynamicCoursewareWidget(
    const QString& coursewareUrl, const QString& pptId, const QString& containerUrl)
{
    reportLog::qos(QStringLiteral("app_ui_dynamaic"), QStringLiteral("new"));
    // The old view goes first, even if no new one can be made below: a failed creation leaves the
    // slide area without courseware instead of showing the previous document.
    destoryDynamicCoursewareWidget();
    auto* host = dynamic_cast<CefTopLevelWidgetBase*>(window());
    if (!host || containerUrl.isEmpty())
        return;
    // Cleared before the view exists, so that events arriving from here on are held until its page
    // reports ready.
    m_dynamicCoursewareReady = false;
    QStackedWidget* stack = ui->stackedPPTWidget;
    CefView* view = nullptr;
    host->createCefView(stack, containerUrl, QRect(0, 0, stack->width() - 1, stack->height() - 1), view);
    m_dynamicCoursewareView = view;
    // The document is kept on the view and not in members of the screen: the ready handler then
    // opens what this very view was created for.
    view->setProperty("dynamic_courseware_url", coursewareUrl);
    view->setProperty("dynamic_courseware_ppt_id", pptId);
    view->setProperty("dynamic_courseware_ppt_domains", CConfigJson::ShareInstance()->dcwDomain);
    stack->addWidget(view);
    showInSlideArea(view);
    connect(view, &CefView::browserOnBeforeClose, this, &ClassRoom::slot_dynamicCoursewareOnBeforeClose);
    connect(view, &QObject::destroyed, this, &ClassRoom::slot_dynamicCoursewareDestoryed);
    // Queued, so the view may have been replaced by the time the slot runs; the slot therefore
    // compares pointers before it touches the view.
    connect(view, &CefView::signal_DCWContainerReady, this, &ClassRoom::slot_dynamicCoursewareDCWContainerReady,
        Qt::QueuedConnection);
    connect(view, &CefView::signal_DBContainerCMDToOrvale, this,
        &ClassRoom::slot_dynamicCoursewareDBContainerCMDToOrvale, Qt::QueuedConnection);
}

void ClassRoom::slot_dynamicCoursewareDCWContainerReady(CefView* view)
{
    // A view that is no longer current is compared and logged by address alone, not dereferenced,
    // since it may already be deleted.
    if (view != m_dynamicCoursewareView) {
        reportLog::slotHit(QStringLiteral("signal_DCWContaineerReady ignore : %1 != %2")
                               .arg(hexAddress(m_dynamicCoursewareView), hexAddress(view)));
        return;
    }
    reportLog::slotHit(QStringLiteral("signal_DCWContaineerReady : %1").arg(hexAddress(view)));
    // The list stored at creation is preferred; the configuration is asked again only if it was
    // empty then.
    QString domain = view->property("dynamic_courseware_ppt_domains").toString();
    if (domain.isEmpty())
        domain = CConfigJson::ShareInstance()->dcwDomain;
    sendCoursewareCommand({ QStringLiteral("openDynamicSlide"), view->property("dynamic_courseware_url").toString(),
        view->property("dynamic_courseware_ppt_id").toString(), domain });
    // Set after the document's open command and before the replay. Earlier, the flag would let
    // events overtake the opening; later, the replayed events would find the page not ready and be
    // held again.
    m_dynamicCoursewareReady = true;
    replayHeldCoursewareEvents();
}

void ClassRoom::replayHeldCoursewareEvents()
{
    // The held events in arrival order, each now sending its command.
    const QList<QEvent*> held = std::exchange(m_pendingCoursewareEvents, {});
    // The member list was emptied before the loop, so an event held while replaying goes into a
    // fresh list and does not disturb the iteration.
    m_heldCoursewareOverflowLogged = false;
    for (QEvent* event : held) {
        reportLog::qos(QStringLiteral("app_ui_ppt_cache_out"), QString());
        customEvent(event);
    }
    // customEvent does not take ownership: the copies are deleted here once they have been
    // handled.
    qDeleteAll(held);
}

// Held events belong to the document of the view that was to receive them; kept longer, they would
// be replayed into the next one.
void ClassRoom::dropHeldCoursewareEvents()
{
    qDeleteAll(m_pendingCoursewareEvents);
    m_pendingCoursewareEvents.clear();
    m_heldCoursewareOverflowLogged = false;
}

void ClassRoom::slot_dynamicCoursewareDBContainerCMDToOrvale(QString cmd)
{
    OrvaleWrapper::SendCmd(cmd);
}

void ClassRoom::slot_dynamicCoursewareOnBeforeClose(CefView* view)
{
    // The null test matters because the member may be null too, and two nulls would compare equal.
    // A late close of a replaced view leaves the current one and its events alone.
    if (view && view == m_dynamicCoursewareView) {
        reportLog::appLog(QStringLiteral("dynamicCourseware set to nullptr!"));
        m_dynamicCoursewareView = nullptr;
        dropHeldCoursewareEvents();
    }
}

void ClassRoom::slot_dynamicCoursewareDestoryed(QObject* object)
{
    // A second net for a view deleted without a close report. During destroyed only the QObject
    // part still exists, so the pointers are compared as QObject and nothing of the view is used.
    if (object && object == static_cast<QObject*>(m_dynamicCoursewareView)) {
        reportLog::qos(
            QStringLiteral("app_ui_avoid_crash"), QStringLiteral("dynamicCourseware should be nullptr, but it isn't!"));
        m_dynamicCoursewareView = nullptr;
        dropHeldCoursewareEvents();
    }
}

// Builds the own line's view around a local container page and becomes ready in two stages. The
// container's first signal sends the command that opens the document; only the load signal after
// it releases the held events. On the vendor line the container signal alone does both.
void ClassRoom::createDynamicCoursewareWidget_bz(const QString& sn)
{
    reportLog::qos(QStringLiteral("app_ui_dynamaic"), QStringLiteral("new"));
    destoryDynamicCoursewareWidget();
    auto* host = dynamic_cast<CefTopLevelWidgetBase*>(window());
    if (!host)
        return;
    m_dynamicCoursewareReady = false;
    QStackedWidget* stack = ui->stackedPPTWidget;
    CefView* view = nullptr;
    host->createCefView(stack, ownContainerPage(), QRect(0, 0, stack->width() - 1, stack->height() - 1), view);
    m_dynamicCoursewareView = view;
    stack->addWidget(view);
    showInSlideArea(view);

    connect(view, &CefView::browserOnBeforeClose, this, [this](CefView* closing) {
        if (closing && closing == m_dynamicCoursewareView) {
            reportLog::appLog(QStringLiteral("dynamicCourseware bz set to nullptr!"));
            m_dynamicCoursewareView = nullptr;
            dropHeldCoursewareEvents();
        }
    });
    connect(view, &QObject::destroyed, this, [this](QObject* object) {
        if (object && object == static_cast<QObject*>(m_dynamicCoursewareView)) {
            reportLog::qos(QStringLiteral("app_ui_avoid_crash"),
                QStringLiteral("dynamicCourseware bz should be nullptr, but it isn't!"));
            m_dynamicCoursewareView = nullptr;
            dropHeldCoursewareEvents();
        }
    });
    // Readiness and load results count only for the view on screen: a view being closed must not open its
    // document in its successor or move the domain on.
    connect(view, &CefView::signal_BZDCWContainerReady, this, [this, view, sn] {
        // The index is read when the container reports, not captured at creation, so a domain
        // change made in between counts.
        if (view == m_dynamicCoursewareView)
            openOwnCourseware(s_ownDomainIndex, sn);
    });
    connect(view, &CefView::signal_BZDCWLoadReady, this, [this, view] {
        if (view != m_dynamicCoursewareView)
            return;
        reportLog::appLog(QStringLiteral("dynamicCourseware bz loading success"));
        // Set before the replay for the same reason as on the vendor line: otherwise the events
        // would go back into the queue.
        m_dynamicCoursewareReady = true;
        replayHeldCoursewareEvents();
    });
    // Queued, so the retry sends its command after the error signal has returned and not from
    // inside it.
    connect(
        view, &CefView::signal_BZDCWLoadError, this,
        [this, view, sn] {
            if (view == m_dynamicCoursewareView)
                retryOwnCoursewareDomain(sn);
        },
        Qt::QueuedConnection);
    connect(view, &CefView::signal_BZContainerCMDToOrvale, this, &ClassRoom::relayOwnCoursewareStatus);
}

// Returns false without sending anything if the index lies outside the configured list, which
// includes an empty list, or if the view is gone.
bool ClassRoom::openOwnCourseware(int domainIndex, const QString& sn)
{
    const QStringList domains = ownDomains();
    if (domainIndex < 0 || domainIndex >= domains.size() || !m_dynamicCoursewareView)
        return false;
    sendCoursewareCommand({ QStringLiteral("openBZDynamicSlide"),
        _buildBZCoursewareUrl(DownloadThread::hostOrigin(domains.at(domainIndex)), sn) });
    return true;
}

void ClassRoom::retryOwnCoursewareDomain(const QString& sn)
{
    reportLog::appLog(QStringLiteral("dynamicCourseware bz loading error"));
    const QStringList domains = ownDomains();
    // With two domains, a failure at index 0 moves on to 1 and reopens the document in the same
    // view. A failure there gives 2, past the end, so the index returns to 0 and the attempts
    // stop. After a successful retry the index stays, and the next courseware starts with the
    // domain that worked.
    ++s_ownDomainIndex;
    if (s_ownDomainIndex < domains.size()) {
        reportLog::appLog(
            QStringLiteral("dynamicCourseware bz use backup domain (%1) retry!").arg(domains.at(s_ownDomainIndex)));
        openOwnCourseware(s_ownDomainIndex, sn);
        return;
    }
    s_ownDomainIndex = 0;
    reportLog::appLog(QStringLiteral("dynamicCourseware bz all backup domain failed!"));
}

// The page wraps its message twice: an outer object of type "data", whose content is a string that
// holds a second JSON object. Messages of another shape are dropped silently.
void ClassRoom::relayOwnCoursewareStatus(const QString& text)
{
    const QJsonDocument outer = QJsonDocument::fromJson(text.toUtf8());
    if (!outer.isObject() || outer.object().value(QLatin1String("type")).toString() != QLatin1String("data"))
        return;
    const QJsonValue content = outer.object().value(QLatin1String("content"));
    if (!content.isString())
        return;
    const QJsonDocument inner = QJsonDocument::fromJson(content.toString().toUtf8());
    if (!inner.isObject())
        return;
    const QJsonObject status = inner.object();
    // Both values must be JSON strings; a missing key or another JSON type turns into empty text.
    ParlixSDkWrapper::SendDWCStatus(
        m_classInfo, status.value(QLatin1String("msgtype")).toString(), status.value(QLatin1String("data")).toString());
}

void ClassRoom::destoryDynamicCoursewareWidget()
{
    if (CefView* view = m_dynamicCoursewareView) {
        reportLog::qos(QStringLiteral("app_ui_dynamaic"), QStringLiteral("destory"));
        view->hide();
        QStackedWidget* stack = ui->stackedPPTWidget;
        // Switching to the placeholder before the removal keeps the stack from choosing some other
        // page by itself.
        if (stack->currentWidget() == view)
            stack->setCurrentWidget(ui->noPPTWidget);
        stack->removeWidget(view);
        auto* host = dynamic_cast<CefTopLevelWidgetBase*>(window());
        // Out of the screen: the browser host disposes of it once its browser is closed.
        view->setParent(nullptr);
        view->closeBrowserSiangl();
        // Cleared before delCefView, so that a destroyed signal raised in there no longer matches
        // and is not reported as a view that should have been null. The local pointer carries on
        // from here.
        m_dynamicCoursewareView = nullptr;
        // A browser that was never created reports no close: such a view goes at once.
        if (host)
            host->delCefView(view);
    }
    // Runs without a view too, because the own line can hold events before one exists.
    dropHeldCoursewareEvents();
}

void ClassRoom::holdCoursewareEvent(QEvent* event, const char* name)
{
    QEvent* copy = copyOf(event);
    if (!copy)
        return;
    reportLog::qos(QStringLiteral("app_ui_ppt_cache_in"), QLatin1String(name));
    // The oldest copy makes room before the new one is appended, so the list does not grow beyond
    // the limit and the latest states survive.
    if (m_pendingCoursewareEvents.size() >= MaxHeldCoursewareEvents) {
        delete m_pendingCoursewareEvents.takeFirst();
        // Logged once per filling: the flag is cleared when the queue is replayed or dropped, not
        // at each overflow.
        if (!m_heldCoursewareOverflowLogged) {
            m_heldCoursewareOverflowLogged = true;
            reportLog::appLog(QStringLiteral("courseware events held: more than %1, the oldest are dropped")
                                  .arg(MaxHeldCoursewareEvents));
        }
    }
    m_pendingCoursewareEvents.append(copy);
}

// An event of the vendor line is dropped without a view, held while the page is loading, and
// otherwise sent at once. The cast at the end requires an event derived from
// DynamicCoursewarePPTBaseEvent, which the _bz events are not treated as.
void ClassRoom::forwardCoursewareCommand(QEvent* event, const char* name, const char* command)
{
    if (!m_dynamicCoursewareView) {
        reportLog::appLog(QStringLiteral("%1 ignore, dynamicCourseware is nullptr!").arg(QLatin1String(name)));
        return;
    }
    if (!m_dynamicCoursewareReady) {
        holdCoursewareEvent(event, name);
        return;
    }
    sendCoursewareCommand({ QLatin1String(command), static_cast<DynamicCoursewarePPTBaseEvent*>(event)->data });
}

// True means the caller must not send. Unlike the vendor line, an event without a view is still
// held while the ready flag is false; with the flag still set from an earlier view it is dropped.
bool ClassRoom::holdOwnCoursewareEvent(QEvent* event, const char* name)
{
    if (m_dynamicCoursewareView && m_dynamicCoursewareReady)
        return false;
    if (!m_dynamicCoursewareReady)
        holdCoursewareEvent(event, name);
    return true;
}

void ClassRoom::OnDynamicCoursewareInfoEvent(QEvent* event)
{
    // Set for both lines, even where the event is ignored right after.
    m_pptShowType = 3;
    if (m_lineType == NA_CLASS_TYPE_OWN)
        return;
    auto* info = static_cast<DisplayDynamicCoursewareInfoEvent*>(event);
    // Copied out of the event, which is deleted before the deferred creation runs. The timer is
    // bound to this screen, so nothing is created if the screen goes first.
    const QString url = info->slideUrl;
    const QString docId = info->docId;
    QTimer::singleShot(
        0, this, [this, url, docId] { createDynamicCoursewareWidget(url, docId, vendorContainerUrl()); });
}

void ClassRoom::OnDynamicCoursewareInfoEvent_bz(QEvent* event)
{
    m_pptShowType = 3;
    // The mirror of the vendor handler: of the two info events, just the one that fits the line
    // creates a view.
    if (m_lineType != NA_CLASS_TYPE_OWN)
        return;
    const QString docId = static_cast<DisplayDynamicCoursewareInfoEvent_bz*>(event)->docId;
    QTimer::singleShot(0, this, [this, docId] { createDynamicCoursewareWidget_bz(docId); });
}

void ClassRoom::OnDynamicCourseWarePPTStatusEvent(QEvent* event)
{
    forwardCoursewareCommand(event, "PPTStatus", "statusSet");
}

void ClassRoom::OnDynamicCoursewareRetrieveEvent(QEvent* event)
{
    forwardCoursewareCommand(event, "Retrieve", "retrieveStatus");
}

void ClassRoom::OnDynamicCoursewareBroadcastEventEvent(QEvent* event)
{
    forwardCoursewareCommand(event, "BroadcastEvent", "broadcastEvent");
}

void ClassRoom::OnDynamicCoursewarePPTStatusEvent_bz(QEvent* event)
{
    if (holdOwnCoursewareEvent(event, "Status_bz"))
        return;
    // The time is taken when the command is sent, so a status that was held carries the time of
    // its replay, not of its arrival.
    sendCoursewareCommand({ QStringLiteral("bzdcStatus"),
        static_cast<DynamicCoursewarePPTStatusEvent_bz*>(event)->status, QString::number(currentServerTimeStamp()) });
}

void ClassRoom::OnDynamicCoursewareHistoryEvent_bz(QEvent* event)
{
    if (holdOwnCoursewareEvent(event, "History_bz"))
        return;
    auto* history = static_cast<DynamicCoursewareHistoryEvent_bz*>(event);
    // The history keeps the timestamp it came with, however long it was held.
    sendCoursewareCommand({ QStringLiteral("bzdcCallback"), history->history, QString::number(history->timestamp) });
}
