/*
 * Helpers that make classroom events and debug output comparable as plain text. EventRecorder
 * takes events as Qt delivers them and stores the type number with the text from summarize(), so
 * tests never hold on to an event object. DebugCapture replaces the Qt message handler while it
 * lives and collects lines in globals guarded by a mutex, as messages may come from any thread.
 * waitUntil() and deliverPosted() run the event queue, which posted events need before a recorder
 * sees them.
 */
#include "SignallingTestSupport.h"

#include "AnalyticsOutbox.h"
#include "AppCoreCommonCBEvent.h"
#include "AudioDataCBEvent.h"
#include "ChatMsgInfoEvent.h"
#include "DeviceCommonCBEvent.h"
#include "DeviceListCBEvent.h"
#include "DeviceOpenCBEvent.h"
#include "DisplayDynamicCoursewareInfoEvent.h"
#include "DisplayDynamicCoursewareInfoEvent_bz.h"
#include "DisplayPPTInfoEvent.h"
#include "DynamicCoursewareHistoryEvent_bz.h"
#include "DynamicCoursewarePPTBaseEvent.h"
#include "DynamicCoursewarePPTStatusEvent_bz.h"
#include "Orvale_AuthInfoFetchedEvent.h"
#include "PPTDrawLineEvent.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteControlDeviceSettingCBEvent.h"
#include "RemoteControlRequestCBEvent.h"
#include "Signal_EnterRoomSucEvent.h"
#include "StarEvent.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "VideoDataCBEvent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <mutex>

namespace signallingtest {

namespace {

// Guards g_debugLines, which the handler fills on whichever thread writes a message.
std::mutex g_debugLock;
QStringList g_debugLines;
// The handler found at construction: it gets the messages that are not debug lines and is put back
// at the end. There is one slot, so only one DebugCapture may live at a time.
QtMessageHandler g_previous = nullptr;

// Name, uid, role and presence, such as "Ann,u7,2,offline".
QString member(const RoomMemberData& m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.username, m.uid).arg(m.role).arg(m.online ? "online" : "offline");
}

QString slide(const PPTData& s)
{
    return QStringLiteral("%1,%2,%3").arg(s.docId).arg(s.pageIndex).arg(s.slideCount);
}

QString names(const std::vector<QString>& list)
{
    QStringList out;
    for (const QString& n : list)
        out << n;
    return out.join(QLatin1Char('|'));
}

} // namespace

// The type number alone decides the cast, so each case must name the class that is posted under
// that number. A wrong pairing would read the object as something it is not, without any error.
QString summarize(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case 9000:
        return QString::fromStdString(static_cast<Signal_EnterRoomSucEvent*>(event)->data);
    case 9002: {
        auto* e = static_cast<PPTDrawLineEvent*>(event);
        // The flag, a semicolon, then the points separated by spaces: (1,2) and (3,4) with the
        // flag set give "true;1,2 3,4". Without points the text ends at the semicolon.
        QStringList points;
        for (const VPoint& p : e->points)
            points << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
        return QStringLiteral("%1;%2").arg(e->flag ? "true" : "false", points.join(' '));
    }
    case 9006:
        return static_cast<StarEvent*>(event)->added ? "added" : "removed";
    case 9007:
        return member(static_cast<PartnerEnterRoomEvent*>(event)->member);
    case 9008:
        return member(static_cast<PartnerLeaveRoomEvent*>(event)->member);
    case 9009:
        return slide(static_cast<DisplayPPTInfoEvent*>(event)->slide);
    case 9010: {
        QStringList lines;
        for (const ChatMsgData& m : static_cast<ChatMsgInfoEvent*>(event)->messages)
            lines << QStringLiteral("%1:%2").arg(m.role).arg(m.msg);
        return lines.join(QLatin1Char('|'));
    }
    case 9011: {
        auto* e = static_cast<DisplayDynamicCoursewareInfoEvent*>(event);
        return QStringLiteral("%1,%2,%3").arg(e->slideUrl, e->docId).arg(e->pageIndex);
    }
    // These four types are read through their common base class, which holds the data.
    case 9012:
    case 9013:
    case 9014:
    case 9015:
        return static_cast<DynamicCoursewarePPTBaseEvent*>(event)->data;
    case 9020: {
        auto* e = static_cast<RemoteControlRequestCBEvent*>(event);
        return e->uid + QLatin1Char(',') + e->localId;
    }
    case 9021: {
        auto* e = static_cast<RemoteControlDeviceSettingCBEvent*>(event);
        return QStringLiteral("%1,%2").arg(e->type).arg(e->value);
    }
    case 9111: {
        auto* e = static_cast<DisplayDynamicCoursewareInfoEvent_bz*>(event);
        return QStringLiteral("%1,%2").arg(e->docId).arg(e->pageIndex);
    }
    case 9112:
        return static_cast<DynamicCoursewarePPTStatusEvent_bz*>(event)->status;
    case 9113: {
        auto* e = static_cast<DynamicCoursewareHistoryEvent_bz*>(event);
        return QStringLiteral("%1;%2").arg(e->timestamp).arg(e->history);
    }
    case 10000: {
        auto* e = static_cast<Orvale_AuthInfoFetchedEvent*>(event);
        return QStringLiteral("%1,%2,%3,%4")
            .arg(e->room.courseTitle, e->room.nickname)
            .arg(e->room.roomVideo)
            .arg(e->room.chatAvaliable);
    }
    case 10001: {
        auto* e = static_cast<AppCoreCommonCBEvent*>(event);
        return QString::fromStdString(e->type + ";" + e->data);
    }
    case 10002:
        return QString::fromStdString(static_cast<DeviceCommonCBEvent*>(event)->type);
    case 10003: {
        auto* e = static_cast<VideoDataCBEvent*>(event);
        // Only the first two bytes of the frame enter the text, so a buffer that is not null must
        // hold at least two. Latin-1 maps each byte to one character, which keeps values above 127
        // distinguishable.
        return QStringLiteral("%1,%2,%3,%4")
            .arg(QString::fromStdString(e->type))
            .arg(e->width)
            .arg(e->height)
            .arg(e->data ? QString::fromLatin1(e->data, 2) : QString("null"));
    }
    case 10004: {
        auto* e = static_cast<AudioDataCBEvent*>(event);
        return QStringLiteral("%1,%2,%3").arg(QString::fromStdString(e->type)).arg(e->size).arg(e->volume);
    }
    case 10005: {
        auto* e = static_cast<DeviceOpenCBEvent*>(event);
        return QString::fromStdString(e->type + ";" + e->mode);
    }
    case 10006: {
        // Cameras come first, each with its number of formats, then the microphones:
        // "Front(2)|Back(1);Mic". Two empty lists give ";".
        auto* e = static_cast<DeviceListCBEvent*>(event);
        std::vector<QString> cameras;
        for (const auto& c : e->cameras.devices)
            cameras.push_back(QStringLiteral("%1(%2)").arg(c->name).arg(c->formats.size()));
        std::vector<QString> mics;
        for (const auto& m : e->microphones.devices)
            mics.push_back(m->name);
        return names(cameras) + QLatin1Char(';') + names(mics);
    }
    case 10007: {
        auto* e = static_cast<TeacherDeviceOpenCBEvent*>(event);
        return QStringLiteral("%1,%2").arg(e->valid ? "valid" : "invalid", e->open ? "open" : "closed");
    }
    // Also reached by numbers with no case above, so an empty text does not prove that the type is
    // known.
    default:
        return QString();
    }
}

// Classroom events end here with true; lower types, such as timers and deferred deletion, still go
// to QObject. The text is made at once because Qt deletes a posted event after its delivery.
bool EventRecorder::event(QEvent* event)
{
    if (static_cast<int>(event->type()) >= 9000) {
        // The flag is only ever raised here, so a single delivery on a wrong thread stays visible.
        // The check needs a living QCoreApplication.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offGuiThread = true;
        events.push_back({ static_cast<int>(event->type()), summarize(event) });
        return true;
    }
    return QObject::event(event);
}

std::vector<int> EventRecorder::types() const
{
    std::vector<int> out;
    for (const Recorded& r : events)
        out.push_back(r.type);
    return out;
}

int EventRecorder::count(int type) const
{
    int n = 0;
    for (const Recorded& r : events)
        n += r.type == type ? 1 : 0;
    return n;
}

QStringList EventRecorder::summaries(int type) const
{
    QStringList out;
    for (const Recorded& r : events) {
        if (r.type == type)
            out << r.summary;
    }
    return out;
}

// Lines left from before are dropped ahead of the install, so a capture starts empty.
DebugCapture::DebugCapture()
{
    std::lock_guard<std::mutex> lock(g_debugLock);
    g_debugLines.clear();
    g_previous = qInstallMessageHandler(&DebugCapture::handler);
}

DebugCapture::~DebugCapture()
{
    // The old handler returns before the list is cleared, so messages written later no longer land
    // in it.
    qInstallMessageHandler(g_previous);
    std::lock_guard<std::mutex> lock(g_debugLock);
    g_debugLines.clear();
}

QStringList DebugCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_debugLock);
    // A copy made under the lock, so the caller can walk through it while other threads go on
    // writing.
    return g_debugLines;
}

// Looks for text as a case-sensitive part of a line, in a copy, so the lock is not held during the
// search.
bool DebugCapture::contains(const QString& text) const
{
    const QStringList all = lines();
    for (const QString& line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void DebugCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Warnings and worse are passed on without taking the lock. Debug lines are kept and not
    // passed on, so they do not show up in the usual output during a capture.
    if (type != QtDebugMsg) {
        if (g_previous)
            g_previous(type, context, text);
        return;
    }
    std::lock_guard<std::mutex> lock(g_debugLock);
    g_debugLines << text;
}

// done() is asked before any event runs, so a condition that already holds returns at once. It is
// called many times, and once more at the timeout, so it should have no side effects.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A short pause gives worker threads time to post and keeps the loop from spinning.
        QThread::msleep(2);
    }
    return true;
}

// One pass without waiting: what another thread posts afterwards needs waitUntil().
void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Reads the outbox anew at each call and keeps the entries of kind "qos" with this id, in their
// stored order.
QStringList qosMessages(const QString& eventId)
{
    QStringList out;
    for (const OutboxEvent& e : readAnalyticsOutbox()) {
        if (e.kind == QLatin1String("qos") && e.event == eventId)
            out << e.message;
    }
    return out;
}

} // namespace signallingtest
