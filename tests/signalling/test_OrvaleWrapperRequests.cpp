/*
 * Calls the facade as the classroom does and compares the exact text of what reaches the parent
 * side, which the proxy records in order as one string per call. The facade keeps state between
 * calls, namely the stored cloud settings, the devices that are open and the line of the current
 * core, and that state decides whether a request is sent, dropped or passed elsewhere. startCore()
 * clears the recorded calls, so the lists below hold only what came after it.
 */
#include "FacadeFixture.h"
#include "ParseJson.h"

using signallingtest::qosMessages;

using FacadeRequests = FacadeFixture;

TEST_F(FacadeRequests, StoredCloudSettingsFollowInitCoreInKeyOrder)
{
    OrvaleWrapper::setOrvaleConfig("zeta", "1");
    OrvaleWrapper::setOrvaleConfig("alpha", "2");
    EXPECT_TRUE(proxy.calls.isEmpty()); // no proxy yet: stored only

    // InitCore is called directly because startCore() would wipe the calls under test. The
    // callbacks have to be registered before initCore, and the stored settings follow it sorted by
    // key, not in the order they were set.
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 2, 0, &receiver);
    const int id = OrvaleWrapper::currentCoreId();
    const QString reg = QString::number(id) + ",set)";
    const QStringList expected {
        "registerSignalCommonCallBack(" + reg,
        "registerNetworkCommonCallBack(" + reg,
        "registerLogCommonCallBack(" + reg,
        "registerCoreCommonCallBack(" + reg,
        "registerAudioDataCallBack(" + reg,
        "registerVideoDataCallBack(" + reg,
        "registerDeviceCommonCallBack(" + reg,
        "registerCrashCallback(set)",
        QStringLiteral(R"(initCore(%1,0,{"LINE":2}))").arg(id),
        "setCloudConfig(alpha=2)",
        "setCloudConfig(zeta=1)",
    };
    EXPECT_EQ(proxy.calls, expected);
    EXPECT_EQ(OrvaleWrapper::receiver(), &receiver);

    // With a proxy in place a changed setting resends every stored pair.
    proxy.exists = true;
    proxy.calls.clear();
    // Only zeta changes, yet alpha is sent again too.
    OrvaleWrapper::setOrvaleConfig("zeta", "9");
    EXPECT_EQ(proxy.calls, (QStringList { "setCloudConfig(alpha=2)", "setCloudConfig(zeta=9)" }));
}

TEST_F(FacadeRequests, DevicesCloseOnlyWhenOpen)
{
    const int id = startCore();
    const QString c = QString::number(id) + ",";
    // Nothing has been opened on this core, so the four closes send no command, and the local
    // video close writes no analytics line either.
    OrvaleWrapper::CloseVideoLocal();
    OrvaleWrapper::CloseAudioLocal();
    OrvaleWrapper::CloseVideoSetting();
    OrvaleWrapper::CloseAudioSetting();
    EXPECT_TRUE(proxy.calls.isEmpty());
    EXPECT_TRUE(qosMessages("app_call_closeLocalVideo").isEmpty());

    const __tagDeviceBase camera { "Cam", "c1" };
    const __tagDeviceBase mic { "Mic", "m1" };
    // Local and settings devices are tracked apart. The flag at the end of the expected open JSON
    // tells them apart: false for the local camera, true for the settings microphone.
    OrvaleWrapper::OpenVideoLocal(camera);
    OrvaleWrapper::OpenAudioSetting(mic);
    OrvaleWrapper::CloseVideoLocal();
    // The first close marked the camera as closed, so this one adds neither a call nor an
    // analytics line.
    OrvaleWrapper::CloseVideoLocal();
    EXPECT_EQ(proxy.calls,
        (QStringList {
            "setCameraCtrl(" + c + ParseJson::buildOpenVideoJson("Cam", "c1", false) + ")",
            "setMicphoneCtrl(" + c + ParseJson::buildOpenAudioJson("Mic", "m1", true) + ")",
            "setCameraCtrl(" + c + R"({"action":"devicectrl","devicestatus":false,"preview":true}))",
        }));
    EXPECT_EQ(qosMessages("app_call_closeLocalVideo").size(), 1);

    // Destroying the core closes what is still open, then destroys and unregisters.
    proxy.calls.clear();
    // Only the settings microphone is still open at this point, so its close is the first call; it
    // has to go out while the core still exists.
    OrvaleWrapper::DestroyCore();
    ASSERT_GE(proxy.calls.size(), 3);
    EXPECT_EQ(
        proxy.calls[0], "setMicphoneCtrl(" + c + R"({"action":"devicectrl","devicestatus":false,"setting":true}))");
    EXPECT_EQ(proxy.calls[1], "destroyCore(" + QString::number(id) + ")");
    EXPECT_EQ(proxy.calls[2], "registerSignalCommonCallBack(" + c + "null)");
    EXPECT_EQ(proxy.calls.last(), "registerCrashCallback(null)");
    EXPECT_EQ(OrvaleWrapper::receiver(), nullptr);
}

TEST_F(FacadeRequests, SignalCommandsAndTheirLines)
{
    ClassInfo info;
    const int id = startCore(NA_CLASS_TYPE_DBY);
    const QString c = "sendSignalMessage(" + QString::number(id) + ",";
    // Four requests give three calls, as a refused remote control sends nothing. The empty item in
    // "1,2,,4" becomes 0, so the points after it keep their places.
    OrvaleWrapper::SendChatMsg(info, "hi");
    OrvaleWrapper::SendPPTDrawLineJson(info, "1,2,,4");
    OrvaleWrapper::SendRemoteControlAnwser("t1", false);
    OrvaleWrapper::SendRemoteControlAnwser("t1", true);
    EXPECT_EQ(proxy.calls,
        (QStringList {
            c + R"({"cmd":"SEND_CHAT_MSG","msg":"hi"}))",
            c + R"({"cmd":"SEND_DRAW_LINE","color":"red","msg":[1,2,0,4]}))",
            c + R"({"cmd":"SEND_CONFIRM_REMOTE_CONTROL","uid":"t1"}))",
        }));
    EXPECT_EQ(qosMessages("app_call_send_signal_msg"), QStringList { "SEND_CONFIRM_REMOTE_CONTROL" });

    // On the own line chat and lines go to the signalling wrapper (which has no client here).
    startCore(NA_CLASS_TYPE_OWN, 3, 0);
    OrvaleWrapper::SendChatMsg(info, "hello");
    OrvaleWrapper::SendPPTDrawLineJson(info, "1,2");
    EXPECT_TRUE(proxy.named("sendSignalMessage").isEmpty());
    EXPECT_EQ(qosMessages("app_call_s_sendchat"), QStringList { "parlix_sdk has not inited, send chat msg failed" });
    // Chat is reported on both lines, even when the own line has no client to send it.
    EXPECT_EQ(qosMessages("app_SendChatMsg"), (QStringList { "hi", "hello" }));
}

TEST_F(FacadeRequests, RoomOptionsReachAnalyticsWithoutTokens)
{
    const int id = startCore();
    const std::string options
        = R"({"url":"https://v.example/api/v4/room/authinfo?uid=1&token=SECRET","classid":"5","userid":"1","linecode":1})";
    // The SDK gets the options unchanged, token included. For analytics the address is cut at the
    // question mark, so uid goes along with the token, while the other fields stay.
    OrvaleWrapper::StartRoom(options);
    OrvaleWrapper::StopRoom();
    EXPECT_EQ(proxy.calls,
        (QStringList { QStringLiteral("startRoom(%1,%2)").arg(id).arg(QString::fromStdString(options)),
            QStringLiteral("stopRoom(%1)").arg(id) }));
    EXPECT_EQ(qosMessages("app_orvale_startRoom"),
        QStringList { R"({"url":"https://v.example/api/v4/room/authinfo","classid":"5","userid":"1","linecode":1})" });
}
