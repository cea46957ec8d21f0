/*
 * Builds the command texts for the SDK and the vendor's start options. Most builders fill a
 * QJsonObject and pass it to getStrJson; as that object sorts its keys, the order of the insert
 * calls has no effect on the output. The start options need a fixed member order instead, so they
 * come from a text template whose values are escaped by jsonStringLiteral.
 */
#include "JsonRead.h"
#include "ParseJson.h"

#include <QStringList>

namespace {

// Display names in list order, each followed by ",", the last "," removed.
template <typename List> QString joinNames(const List& list)
{
    QString names;
    for (const auto& device : list.devices)
        names += device->name + QLatin1Char(',');
    // With devices A and B the loop gives "A,B," and this leaves "A,B". For an empty list there is
    // nothing to remove and chop does nothing.
    names.chop(1);
    return names;
}

} // namespace

QString ParseJson::buildOpenVideoJson(const std::string& name, const std::string& id, bool setting)
{
    const QString deviceName = QString::fromStdString(name);
    const QString deviceId = QString::fromStdString(id);
    QJsonObject o;
    o.insert(QStringLiteral("action"), QStringLiteral("devicectrl"));
    o.insert(QStringLiteral("cameramode"), QStringLiteral("dshow"));
    // JSON keys are case-sensitive, so "deviceIndex" and "deviceindex" are separate members. Both
    // carry the same id, as both name keys carry the same name; change them together.
    o.insert(QStringLiteral("deviceIndex"), deviceId);
    o.insert(QStringLiteral("deviceName"), deviceName);
    o.insert(QStringLiteral("deviceindex"), deviceId);
    o.insert(QStringLiteral("devicename"), deviceName);
    o.insert(QStringLiteral("devicestatus"), true);
    o.insert(QStringLiteral("framerate"), 30);
    o.insert(QStringLiteral("ph"), 240);
    o.insert(QStringLiteral("pixformat"), QStringLiteral("yuyv422"));
    o.insert(setting ? QStringLiteral("setting") : QStringLiteral("preview"), true);
    o.insert(QStringLiteral("pw"), 320);
    o.insert(QStringLiteral("rh"), 240);
    o.insert(QStringLiteral("rw"), 320);
    return getStrJson(o);
}

QString ParseJson::buildOpenAudioJson(const std::string& name, const std::string& id, bool setting)
{
    QJsonObject o;
    o.insert(QStringLiteral("action"), QStringLiteral("devicectrl"));
    o.insert(QStringLiteral("deviceindex"), QString::fromStdString(id));
    o.insert(QStringLiteral("devicename"), QString::fromStdString(name));
    o.insert(QStringLiteral("devicestatus"), true);
    o.insert(setting ? QStringLiteral("setting") : QStringLiteral("preview"), true);
    return getStrJson(o);
}

QString ParseJson::buildChatMsgJson(const ClassInfo&, const QString& text)
{
    QJsonObject o;
    o.insert(QStringLiteral("cmd"), QStringLiteral("SEND_CHAT_MSG"));
    o.insert(QStringLiteral("msg"), text);
    return getStrJson(o);
}

QString ParseJson::buildPPTDrawLineJson(const ClassInfo&, const QString& points)
{
    // A part that is no whole number becomes 0 rather than being dropped, which keeps the x and y
    // positions aligned: "10,x,30" gives [10,0,30]. An empty text splits into one empty part and
    // gives [0].
    QJsonArray values;
    for (const QString& part : points.split(QLatin1Char(',')))
        values.append(part.toInt());
    QJsonObject o;
    o.insert(QStringLiteral("cmd"), QStringLiteral("SEND_DRAW_LINE"));
    o.insert(QStringLiteral("color"), QStringLiteral("red"));
    o.insert(QStringLiteral("msg"), values);
    return getStrJson(o);
}

QString ParseJson::buildClientsMsgJson(const QString& uid, QList<QString> clients)
{
    // The fixed entries follow the caller's, so the caller's entries keep their positions from 0.
    clients << QStringLiteral("ip") << QStringLiteral("microphone") << QStringLiteral("camera")
            << QStringLiteral("null");
    QJsonObject o;
    o.insert(QStringLiteral("cmd"), QStringLiteral("SEND_CLIENTS"));
    o.insert(QStringLiteral("msgl"), QJsonArray::fromStringList(clients));
    o.insert(QStringLiteral("msgtype"), QStringLiteral("ES"));
    o.insert(QStringLiteral("uid"), uid);
    return getStrJson(o);
}

QString ParseJson::buildRemoteControlAnwserJson(const QString& uid, bool)
{
    QJsonObject o;
    o.insert(QStringLiteral("cmd"), QStringLiteral("SEND_CONFIRM_REMOTE_CONTROL"));
    o.insert(QStringLiteral("uid"), uid);
    return getStrJson(o);
}

QString ParseJson::buildRemoteControlDeviceListJson(const QString& localId, const QString& uid,
    const __tagCameraListInfo& cameras, const __tagMicListInfo& microphones, const __tagDeviceBase& currentCamera,
    const __tagDeviceBase& currentMicrophone)
{
    // The position counts from 0 in the same order as the names in CAM_DEV. With cameras A, B, C
    // and B current it is "1". It stays empty when no name matches, and the last match wins when
    // names repeat.
    QString cameraIndex;
    for (std::size_t i = 0; i < cameras.devices.size(); ++i) {
        if (cameras.devices[i]->name == currentCamera.name)
            cameraIndex = QString::number(i);
    }
    QJsonObject devices;
    devices.insert(QStringLiteral("CAM_DEV"), joinNames(cameras));
    devices.insert(QStringLiteral("CAM_IND"), cameraIndex);
    devices.insert(QStringLiteral("CAM_MOD"), QStringLiteral("0"));
    devices.insert(QStringLiteral("FROM_UID"), localId);
    devices.insert(QStringLiteral("MIC_ANR"), 55);
    devices.insert(QStringLiteral("MIC_DEV"), joinNames(microphones));
    devices.insert(QStringLiteral("MIC_IND"), currentMicrophone.name);
    devices.insert(QStringLiteral("MIC_VOL"), 50);

    QJsonObject o;
    o.insert(QStringLiteral("cmd"), QStringLiteral("SEND_REMOTE_DEVICE_LIST"));
    // The device object goes in as a string, not as a nested object, so the receiver has to parse
    // "devices" again.
    o.insert(QStringLiteral("devices"), getStrJson(devices));
    o.insert(QStringLiteral("uid"), uid);
    return getStrJson(o);
}

QString ParseJson::jsonStringLiteral(const QString& text)
{
    // The compact text of a one-element array is "[" + literal + "]".
    const QString array = getStrJson(QJsonArray { text });
    // For ab the array text is ["ab"], 6 characters long; taking 4 from position 1 leaves "ab"
    // with its quotes.
    return array.mid(1, array.size() - 2);
}

QString ParseJson::buildVendorStartOptionsJson(const QString& url, const QString& classId, const QString& userId)
{
    // One arg call with all three texts fills the places in a single pass. Chained calls would
    // search the inserted values again, and a URL containing "%2F" would have its "%2" replaced by
    // the class id. The values bring their own quotes, so the template has none around the places.
    return QStringLiteral("{\"url\":%1,\"classid\":%2,\"userid\":%3,\"linecode\":1}")
        .arg(jsonStringLiteral(url), jsonStringLiteral(classId), jsonStringLiteral(userId));
}
