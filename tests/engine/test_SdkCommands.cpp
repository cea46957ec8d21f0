/*
 * Compares built command texts with the exact JSON expected, for device control, chat, drawn
 * lines, client data, remote control and start options. An exact comparison also fixes key order
 * and escaping, which a comparison of parsed objects would miss. Where a command nests a second
 * JSON text or holds awkward characters, it is parsed back as well.
 */
#include "ParseJson.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<__tagCameraInfo> camera(const QString& name, const QString& id)
{
    auto c = std::make_shared<__tagCameraInfo>();
    c->name = name;
    c->id = id;
    return c;
}

// Uses the name as the id too, so microphones with different names also differ in id.
std::shared_ptr<__tagMicInfo> mic(const QString& name)
{
    auto m = std::make_shared<__tagMicInfo>();
    m->name = name;
    m->id = name;
    return m;
}

} // namespace

struct TextCase
{
    QString built;
    const char* expected;
};

TEST(SdkCommands, BuildersGiveTheExactTexts)
{
    const ClassInfo info;
    // The last argument of the two open builders chooses one key: false writes "preview", true
    // writes "setting", and the other is left out. In a drawn line an empty or unreadable part
    // becomes 0, so "1,2,,4" still gives four numbers and the pairs stay aligned. In the client
    // list the two given texts are followed by four fixed ones.
    const TextCase cases[] = {
        { ParseJson::buildOpenVideoJson("Cam", "id1", false),
            R"({"action":"devicectrl","cameramode":"dshow","deviceIndex":"id1","deviceName":"Cam","deviceindex":"id1",)"
            R"("devicename":"Cam","devicestatus":true,"framerate":30,"ph":240,"pixformat":"yuyv422","preview":true,)"
            R"("pw":320,"rh":240,"rw":320})" },
        { ParseJson::buildOpenVideoJson("Cam", "id1", true),
            R"({"action":"devicectrl","cameramode":"dshow","deviceIndex":"id1","deviceName":"Cam","deviceindex":"id1",)"
            R"("devicename":"Cam","devicestatus":true,"framerate":30,"ph":240,"pixformat":"yuyv422","pw":320,)"
            R"("rh":240,"rw":320,"setting":true})" },
        { ParseJson::buildOpenAudioJson("Mic \"1\"", "m", false),
            R"({"action":"devicectrl","deviceindex":"m","devicename":"Mic \"1\"","devicestatus":true,"preview":true})" },
        { ParseJson::buildOpenAudioJson("Mic", "m", true),
            R"({"action":"devicectrl","deviceindex":"m","devicename":"Mic","devicestatus":true,"setting":true})" },
        { ParseJson::buildChatMsgJson(info, "hello"), R"({"cmd":"SEND_CHAT_MSG","msg":"hello"})" },
        { ParseJson::buildPPTDrawLineJson(info, "1,2,,4"),
            R"({"cmd":"SEND_DRAW_LINE","color":"red","msg":[1,2,0,4]})" },
        { ParseJson::buildPPTDrawLineJson(info, "x,5"), R"({"cmd":"SEND_DRAW_LINE","color":"red","msg":[0,5]})" },
        { ParseJson::buildClientsMsgJson("9", { "desc", "Mac" }),
            R"({"cmd":"SEND_CLIENTS","msgl":["desc","Mac","ip","microphone","camera","null"],"msgtype":"ES","uid":"9"})" },
        { ParseJson::buildRemoteControlAnwserJson("9", false), R"({"cmd":"SEND_CONFIRM_REMOTE_CONTROL","uid":"9"})" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

TEST(SdkCommands, RemoteDeviceList)
{
    __tagCameraListInfo cameras;
    __tagMicListInfo mics;
    // Neither list holds a device yet. CAM_IND is a position in the camera list and stays empty
    // when the current name is not found, whereas MIC_IND carries the name of the current
    // microphone even then.
    __tagDeviceBase currentCamera { "none", "" };
    __tagDeviceBase currentMic { QString::fromUtf8("麦克风"), "" };
    EXPECT_EQ(ParseJson::buildRemoteControlDeviceListJson("L", "U", cameras, mics, currentCamera, currentMic),
        QString::fromUtf8(R"({"cmd":"SEND_REMOTE_DEVICE_LIST","devices":"{\"CAM_DEV\":\"\",\"CAM_IND\":\"\",)"
                          R"(\"CAM_MOD\":\"0\",\"FROM_UID\":\"L\",\"MIC_ANR\":55,\"MIC_DEV\":\"\",)"
                          R"(\"MIC_IND\":\"麦克风\",\"MIC_VOL\":50}","uid":"U"})"));

    cameras.AddCameraInfo(camera("A", "1"));
    cameras.AddCameraInfo(camera("B", "2"));
    cameras.AddCameraInfo(camera("A", "1")); // the same device reported again: the last match counts
    mics.AddMicInfo(mic("M1"));
    mics.AddMicInfo(mic("M2"));
    // The id of the current camera is still empty, so the position below can only be found by
    // name.
    currentCamera.name = "A";
    const QString text
        = ParseJson::buildRemoteControlDeviceListJson("L", "U", cameras, mics, currentCamera, currentMic);
    // Parsed twice: first the command, then the text held in its "devices" member.
    const QJsonObject devices
        = QJsonDocument::fromJson(QJsonDocument::fromJson(text.toUtf8()).object().value("devices").toString().toUtf8())
              .object();
    EXPECT_EQ(devices.value("CAM_DEV").toString(), "A,B,A");
    // The third report has the name and id of the first and is not renamed, so "A" stands at
    // positions 0 and 2, counted from 0.
    EXPECT_EQ(devices.value("CAM_IND").toString(), "2");
    EXPECT_EQ(devices.value("MIC_DEV").toString(), "M1,M2");
}

TEST(SdkCommands, VendorStartOptionsKeepTheirOrderAndEscapeTexts)
{
    // The keys are not in alphabetical order, which QJsonObject could not give since it writes
    // them sorted. That is why the escaping needs its own check below.
    EXPECT_EQ(ParseJson::buildVendorStartOptionsJson("https://v/api/v4/room/authinfo?a=1&b=2", "42", "7"),
        R"({"url":"https://v/api/v4/room/authinfo?a=1&b=2","classid":"42","userid":"7","linecode":1})");
    // The "%2" looks like a place marker of QString::arg and must come through untouched, not
    // replaced by an id. The quote, the backslash and the line break must be escaped.
    const QString tricky = QString::fromUtf8("a\"b\\c\n小%2");
    const QString text = ParseJson::buildVendorStartOptionsJson(tricky, "1", "2");
    EXPECT_EQ(text, QString::fromUtf8(R"({"url":"a\"b\\c\n小%2","classid":"1","userid":"2","linecode":1})"));
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().value("url").toString(), tricky);
}
