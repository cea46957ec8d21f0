// The classroom SDK's device, core, log, network and media callbacks and the crash notice.
#include "OrvaleWrapper.h"

#include "AppCoreCommonCBEvent.h"
#include "AudioDataCBEvent.h"
#include "CLocalLog.h"
#include "DeviceCommonCBEvent.h"
#include "DeviceListCBEvent.h"
#include "DeviceOpenCBEvent.h"
#include "JsonRead.h"
#include "OrvaleCoreNotifier.h"
#include "OrvaleSdkProcessCrashCBEvent.h"
#include "OrvaleWrapperState.h"
#include "ParseJson.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "Util.h"
#include "VideoDataCBEvent.h"
#include "reportLog.h"

#include <QDebug>

#include <set>

namespace {

void qos(const char* eventId, const QString& text = QString())
{
    reportLog::qos(QString::fromLatin1(eventId), text);
}

// The core id check of the text callbacks: on a mismatch the two debug lines, and false.
bool sameCore(int coreId, const char* name, const char* json)
{
    // Separates a late message of an earlier core from the present one: after InitCore has moved
    // from 4 to 5, text from core 4 is logged and dropped.
    if (coreId == OrvaleWrapper::currentCoreId())
        return true;
    qDebug().noquote() << QStringLiteral("coreid is not matched(%1)").arg(QLatin1String(name));
    qDebug() << json;
    return false;
}

} // namespace

void OrvaleWrapper::DeviceCommonCallbackFunc(int coreId, int error, const char* json)
{
    const QString text = QString::fromUtf8(json ? json : "");
    // Sent before the id check, so analytics also count messages from a core that is no longer
    // current.
    qos("app_orvale_DeviceCommonCallbackFunc", text);
    if (!sameCore(coreId, "DeviceCommonCallbackFunc", json))
        return;
    // The guard is needed because a std::string must not be built from null; a null message then
    // fails the object check below.
    const std::string message = json ? json : "";
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(QByteArray::fromStdString(message), &isObject);
    qDebug().noquote() << "----" + text;
    if (!isObject || !root.contains(QStringLiteral("type")))
        return;
    const QString type = JsonRead::text(root.value(QStringLiteral("type")));

    // Exact texts from the SDK, odd spellings included. A type that is not in this set and not
    // handled below leaves as a plain DeviceCommonCBEvent, so correcting a spelling here would
    // send that result down the wrong branch.
    static const std::set<QString> openResults { QStringLiteral("CAPTURE_CAMEAR_OPEN"),
        QStringLiteral("BRENZO_CMD_CAMERA_OPEN_ERROR"), QStringLiteral("CAPTURE_CAMEAR_OPEN_ERROR"),
        QStringLiteral("CAPTURE_CAMEAR_CORED_ERROR"), QStringLiteral("CAPTURE_CAMEAR_CLOSE"),
        QStringLiteral("CAPTURE_MICPHONE_OPEN"), QStringLiteral("CAPTURE_MICPHONE_OPEN_ERROR"),
        QStringLiteral("CAPTURE_MICPHONE_CLOSE") };
    if (openResults.count(type)) {
        qos("app_device_operation", type);
        auto* event = new DeviceOpenCBEvent;
        event->type = type.toStdString();
        // The mode lies inside data: for the close result that CloseVideoSetting feeds in, type is
        // CAPTURE_CAMEAR_CLOSE and mode is "setting".
        event->mode = JsonRead::text(JsonRead::object(root.value(QStringLiteral("data"))).value(QStringLiteral("mode")))
                          .toStdString();
        event->json = message;
        NotifyCallback(event);
    } else if (type == QLatin1String("CAPTURE_DEVICE_LIST")) {
        qos("app_device_list");
        CLocalLog::ShareInstance()->log(QStringLiteral("CAPTURE_DEVICE_LIST : %1").arg(text));
        auto* event = new DeviceListCBEvent;
        event->json = message;
        // Both parsers fill the event's own lists, and the raw message travels along; the event is
        // posted whatever they find.
        ParseJson::parseCameraInfoFromJson(message, event->cameras);
        ParseJson::parseMicInfoFromJson(message, event->microphones);
        NotifyCallback(event);
    } else if (type == QLatin1String("CAPTURE_CAMERA_CHANGE")) {
        const QString stateText = ParseJson::parseRemoteVideoStatusFromJson(QByteArray::fromStdString(message));
        // Two states matter to the receiver, and other texts are dropped without an event. The
        // signal callback posts the same event type for the teacher's video messages.
        if (stateText == QLatin1String("remoteClose") || stateText == QLatin1String("remoteOpen")) {
            auto* event = new TeacherDeviceOpenCBEvent;
            event->valid = true;
            event->open = stateText == QLatin1String("remoteOpen");
            NotifyCallback(event);
        }
    } else {
        qDebug() << "";
        qDebug().noquote() << "DeviceCommonCallbackFunc" + text;
        // Types not known here are still passed on with their full message, so the receiver can
        // handle them itself.
        auto* event = new DeviceCommonCBEvent;
        event->type = type.toStdString();
        event->json = message;
        NotifyCallback(event);
    }
}

void OrvaleWrapper::AppCoreCommonCallbackFunc(int coreId, int error, const char* json)
{
    const QString text = QString::fromUtf8(json ? json : "");
    qos("app_orvale_AppCoreCommonCallbackFunc", text);
    // A message of the current core goes to the receiver as an event. One from another core is of
    // interest only when it reports the end of that core: with 5 current, CORE_DESTROY_SUCCESS
    // from core 4 raises the notifier signal below, while the same text from core 5 becomes an
    // AppCoreCommonCBEvent.
    if (coreId == currentCoreId()) {
        bool isObject = false;
        const QJsonObject root = JsonRead::rootObject(text.toUtf8(), &isObject);
        if (!isObject || !root.contains(QStringLiteral("type")))
            return;
        auto* event = new AppCoreCommonCBEvent;
        event->type = JsonRead::text(root.value(QStringLiteral("type"))).toStdString();
        event->data = JsonRead::text(root.value(QStringLiteral("data"))).toStdString();
        qos("app_core_common", QString::fromStdString(event->type));
        NotifyCallback(event);
        return;
    }
    qDebug() << "coreid is not matched(AppCoreCommonCallbackFunc)";
    qDebug() << json;
    if (!json)
        return;
    // A plain text search, so the message need not parse as JSON here.
    if (text.contains(QLatin1String("CORE_DESTROY_SUCCESS"))) {
        qDebug() << "emit naClassCoreDestorySuccess signal!";
        // The signal is raised only while there is a main window.
        if (Util_GetMainWindow())
            emit OrvaleCoreNotifier::instance()->signal_naClassCoreDestorySuccess();
    }
}

void OrvaleWrapper::AppLogCommonCallbackFunc(int coreId, int error, const char* json)
{
    // Cheap filter ahead of the parsing and the id check: log lines without this mark are dropped
    // with no debug output, even when they come from another core.
    if (!json || !QByteArray(json).contains("[info]:SC|"))
        return;
    if (!sameCore(coreId, "AppLogCommonCallbackFunc", json))
        return;
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(QByteArray(json), &isObject);
    QString msg;
    if (isObject && root.contains(QStringLiteral("data")))
        msg = JsonRead::text(JsonRead::object(root.value(QStringLiteral("data"))).value(QStringLiteral("msg")));
    // Cuts the prefix up to the first bar, so bars inside the report survive. With msg
    // [info]:SC|{"event_id":"a","sender":"b"} the bar is at index 9 and rest is the JSON object
    // after it; without a bar the whole msg is parsed.
    const int bar = msg.indexOf(QLatin1Char('|'));
    const QString rest = bar < 0 ? msg : msg.mid(bar + 1);
    bool restIsObject = false;
    const QJsonObject report = JsonRead::rootObject(rest.toUtf8(), &restIsObject);
    // Event id and text both come out of the SDK's log line, so they go straight to reportLog and
    // not through the local qos, which takes a fixed id.
    reportLog::qos(JsonRead::text(report.value(QStringLiteral("event_id"))),
        JsonRead::text(report.value(QStringLiteral("sender"))));
}

void OrvaleWrapper::AppNetworkCommonCallbackFunc(int coreId, int error, const char* json) { }

void OrvaleWrapper::VideoDataCallbackFunc(
    int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last)
{
    OrvaleWrapperState& state = OrvaleWrapperState::get();
    // Frames keep coming, so only the first is reported. The flag is process state that
    // clearRoomState leaves set, and it is taken before the id check, so a frame of an old core
    // can use it up.
    if (!state.videoReported) {
        state.videoReported = true;
        qos("app_orvale_VideoDataCallbackFunc", QString::asprintf("%d_%d", width, height));
    }
    if (coreId != currentCoreId()) {
        qDebug() << "coreid is not matched(VideoDataCallbackFunc)";
        return;
    }
    if (!data)
        return;
    auto* event = new VideoDataCBEvent;
    // The event is delivered after this callback has returned, so it takes its own copy of the
    // SDK's buffer. If that fails the event has not been posted and must be freed here.
    if (!event->copyFrame(data, size)) {
        delete event;
        return;
    }
    event->type = type ? type : "";
    event->width = width;
    event->height = height;
    NotifyCallback(event);
}

void OrvaleWrapper::AudioDataCallbackFunc(
    int coreId, const char* type, const char* handle, char* data, unsigned size, unsigned volume)
{
    OrvaleWrapperState& state = OrvaleWrapperState::get();
    if (!state.audioReported) {
        state.audioReported = true;
        qos("app_orvale_AudioDataCallbackFunc", QString::asprintf("%d", static_cast<int>(size)));
    }
    if (coreId != currentCoreId()) {
        qDebug() << "coreid is not matched(AudioDataCallbackFunc)";
        return;
    }
    // Only type, size and volume go out; the samples are neither read nor copied, which is why
    // data needs no null check here.
    auto* event = new AudioDataCBEvent;
    event->type = type ? type : "";
    event->size = size;
    event->volume = volume;
    NotifyCallback(event);
}

void OrvaleWrapper::onOrvaleSdkProcessCrash()
{
    qos("app_orvale_sdk_crash");
    // Carries no core id or detail, and there is no id check: whoever is the receiver at this
    // moment is told.
    NotifyCallback(new OrvaleSdkProcessCrashCBEvent);
}
