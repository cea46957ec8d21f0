/*
 * Fills the camera and microphone lists from the SDK's device JSON, replacing what they held. Both
 * readers walk an array under "data", skip devices by name, and add a shared record for each one
 * kept. Cameras also get their capture formats, which arrive as parallel arrays and are joined by
 * position.
 */
#include "JsonRead.h"
#include "ParseJson.h"

#include <memory>

void ParseJson::parseCameraInfoFromJson(const std::string& json, __tagCameraListInfo& cameras)
{
    // Clearing comes before the check below, so a text that is no object leaves an empty list
    // instead of outdated cameras.
    cameras.Clear();
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(QByteArray::fromStdString(json), &isObject);
    if (!isObject)
        return;
    const QJsonArray list
        = JsonRead::array(JsonRead::object(root.value(QStringLiteral("data"))).value(QStringLiteral("cameras")));
    for (const QJsonValue& v : list) {
        const QJsonObject element = JsonRead::object(v);
        const QString name = JsonRead::text(element.value(QStringLiteral("name")));
        // Virtual cameras are left out.
        if (name.contains(QLatin1String("manycam"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("vdeskcam"), Qt::CaseInsensitive))
            continue;
        auto camera = std::make_shared<__tagCameraInfo>();
        camera->name = name;
        camera->id = JsonRead::text(element.value(QStringLiteral("deviceid")));
        // Entry j of "subtype", "maxframe", "minframe" and "wh" describes one format, and
        // "subtype" sets how many there are. With two subtypes and one size of 640 by 480, the
        // first format gets that size and the second keeps its initial one.
        const QJsonValue subtypes = element.value(QStringLiteral("subtype"));
        if (subtypes.isArray()) {
            const QJsonArray subtype = subtypes.toArray();
            const QJsonArray maxFrame = JsonRead::array(element.value(QStringLiteral("maxframe")));
            const QJsonArray minFrame = JsonRead::array(element.value(QStringLiteral("minframe")));
            const QJsonArray sizes = JsonRead::array(element.value(QStringLiteral("wh")));
            for (int j = 0; j < subtype.size(); ++j) {
                auto format = std::make_shared<__tagSupportCameraFormat>();
                format->subtype = JsonRead::text(subtype.at(j));
                // The other arrays may be shorter than "subtype"; the bounds checks leave the
                // missing values as the format was created.
                if (j < maxFrame.size())
                    format->maxFrameRate = JsonRead::toFloat(maxFrame.at(j));
                if (j < minFrame.size())
                    format->minFrameRate = JsonRead::toFloat(minFrame.at(j));
                if (j < sizes.size()) {
                    const QJsonObject wh = JsonRead::object(sizes.at(j));
                    format->width = JsonRead::integer(wh.value(QStringLiteral("w")));
                    format->height = JsonRead::integer(wh.value(QStringLiteral("h")));
                }
                // A format without a positive width and height is dropped.
                if (format->width > 0 && format->height > 0)
                    camera->AddSupportCameraFormat(format);
            }
        }
        // The camera is added even when no format was kept, so it can still be listed by name.
        cameras.AddCameraInfo(camera);
    }
}

void ParseJson::parseMicInfoFromJson(const std::string& json, __tagMicListInfo& microphones)
{
    microphones.Clear();
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(QByteArray::fromStdString(json), &isObject);
    const QJsonArray list
        = JsonRead::array(JsonRead::object(root.value(QStringLiteral("data"))).value(QStringLiteral("mics")));
    for (const QJsonValue& v : list) {
        const QJsonObject element = JsonRead::object(v);
        // The two Chinese names below are compared as UTF-8, so this source must stay stored and
        // compiled as UTF-8 or they stop matching.
        const QString name = JsonRead::text(element.value(QStringLiteral("name")));
        // Mixing and loop-back devices are left out, as virtual cameras' microphones.
        if (name.contains(QLatin1String("manycam"), Qt::CaseInsensitive) || name.contains(QString::fromUtf8("混音"))
            || name.contains(QString::fromUtf8("您听到")))
            continue;
        auto mic = std::make_shared<__tagMicInfo>();
        mic->name = name;
        mic->id = JsonRead::text(element.value(QStringLiteral("deviceid")));
        microphones.AddMicInfo(mic);
    }
}
