// The exported entry points: each writes its journal line and hands the call to the room.
#include "NimbraMedia.h"
#include "NimbraNative.h"
#include "NimbraRoom.h"
#include "NimbraSounds.h"
#include "nimbra/NimbraApi.h"

#include <cjson/cJSON.h>

// C linkage keeps the names unmangled so that a lookup by name finds them, and the attribute
// exports them even from a library built with hidden symbols.
#define NIMBRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using nimbra::NimbraRoom;

// Copies the client's text, which is only lent for the call; null becomes an empty string.
std::string str(NimbraText text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A JSON array of the call's text arguments.
std::string textArgs(std::initializer_list<std::string> texts)
{
    // Building through cJSON escapes quotes and control characters, so the journal can parse the
    // text back: a"b becomes ["a\"b"].
    cJSON* args = cJSON_CreateArray();
    for (const std::string& t : texts)
        cJSON_AddItemToArray(args, cJSON_CreateString(t.c_str()));
    // Printing gives null when memory runs out; an empty array then takes its place.
    char* out = cJSON_PrintUnformatted(args);
    std::string text = out ? out : "[]";
    cJSON_free(out);
    cJSON_Delete(args);
    return text;
}

NimbraRoom& room()
{
    return NimbraRoom::instance();
}

// The template fits slots of different callback types. The journal learns only whether a callback
// was given, not its address.
template <typename Slot, typename Fn> void registerCallback(const char* call, Slot& slot, Fn cb)
{
    room().journal(call, cb ? "[true]" : "[false]");
    // An SDK thread that has already loaded the old pointer may still call it after this returns,
    // so the old callback has to stay valid a little longer.
    slot.store(cb);
}

} // namespace

// The room's "createEngine" moment runs first; then the media object reads the scenario again, so
// new frames follow the current file.
NIMBRA_EXPORT void createEngine(int appType, int roomType)
{
    room().journal("createEngine", "[" + std::to_string(appType) + "," + std::to_string(roomType) + "]");
    room().createEngine();
    nimbra::NimbraMedia::instance().createEngine();
    nimbra::NimbraSounds::instance().createEngine();
}

// Media needs no call here: the room's "destroyEngine" moment stops both the teacher's and the
// preview stream.
NIMBRA_EXPORT void destroyEngine()
{
    room().journal("destroyEngine", "[]");
    room().destroyEngine();
    nimbra::NimbraSounds::instance().destroyEngine();
}

// Leaves its own line first; a forwarded method then adds that of its entry point, so micCtrl
// shows as callNative followed by micCtrl.
NIMBRA_EXPORT void callNative(NimbraText method, NimbraText params, NimbraNativeReply reply)
{
    room().journal("callNative", textArgs({ str(method), str(params) }));
    nimbra::NimbraNative::call(str(method), str(params), reply);
}

// The text goes no further than the journal. Joining uses the room id and token of the last
// setAccessToken, which therefore has to come first.
NIMBRA_EXPORT void initClassroom(NimbraText text)
{
    room().journal("initClassroom", textArgs({ str(text) }));
    room().initClassroom();
}

// The text is only journalled here too; the scenario decides how entering ends.
NIMBRA_EXPORT void startClassroom(NimbraText text)
{
    room().journal("startClassroom", textArgs({ str(text) }));
    room().startClassroom();
}

NIMBRA_EXPORT void exitClassroom()
{
    room().journal("exitClassroom", "[]");
    room().exitClassroom();
}

NIMBRA_EXPORT void sendSignalMsg(NimbraText text)
{
    room().journal("sendSignalMsg", textArgs({ str(text) }));
    room().sendSignalMsg(str(text));
}

// Both get the same text: the room queues the answer to the client, the media object starts or
// stops the preview frames.
NIMBRA_EXPORT void cameraCtrl(NimbraText text)
{
    room().journal("cameraCtrl", textArgs({ str(text) }));
    room().deviceCtrl(true, str(text));
    nimbra::NimbraMedia::instance().cameraCtrl(str(text));
}

// The false selects the microphone side of the room's shared device control.
NIMBRA_EXPORT void micCtrl(NimbraText text)
{
    room().journal("micCtrl", textArgs({ str(text) }));
    room().deviceCtrl(false, str(text));
    nimbra::NimbraSounds::instance().micCtrl(str(text));
}

// The room only journals this call and queues no answer of its own.
NIMBRA_EXPORT void speakerCtrl(NimbraText text)
{
    room().journal("speakerCtrl", textArgs({ str(text) }));
    nimbra::NimbraSounds::instance().speakerCtrl(str(text));
}

#ifndef NIMBRA_WITHOUT_FACE_MODE
// The mode is recorded and changes nothing else.
NIMBRA_EXPORT void setFaceEngineMode(int mode)
{
    room().journal("setFaceEngineMode", "[" + std::to_string(mode) + "]");
}
#endif

NIMBRA_EXPORT void setHostAddress(NimbraText text)
{
    room().journal("setHostAddress", textArgs({ str(text) }));
}

// Each side keeps its part of the same text: the room its id, the user id and the token, the media
// object the user id for the preview frames.
NIMBRA_EXPORT void setAccessToken(NimbraText text)
{
    room().journal("setAccessToken", textArgs({ str(text) }));
    room().setAccessToken(str(text));
    nimbra::NimbraMedia::instance().setAccessToken(str(text));
}

// The message is already a C++ string, so it skips the null check of str().
NIMBRA_EXPORT void sendUserEnv(std::string& message)
{
    room().journal("sendUserEnv", textArgs({ message }));
    room().sendUserEnv(message);
}

// Resolved by the client and never called: they only leave their journal line.
NIMBRA_EXPORT void roomCtrl()
{
    room().journal("roomCtrl", "[]");
}
NIMBRA_EXPORT void sendVideoFrame()
{
    room().journal("sendVideoFrame", "[]");
}
NIMBRA_EXPORT void sendAudioFrame()
{
    room().journal("sendAudioFrame", "[]");
}
NIMBRA_EXPORT void getVersion()
{
    room().journal("getVersion", "[]");
}
NIMBRA_EXPORT void setSdkMode()
{
    room().journal("setSdkMode", "[]");
}
NIMBRA_EXPORT void setQOEMode()
{
    room().journal("setQOEMode", "[]");
}
NIMBRA_EXPORT void setProxy()
{
    room().journal("setProxy", "[]");
}
NIMBRA_EXPORT void externalCtrl()
{
    room().journal("externalCtrl", "[]");
}

// This and the register calls below differ only in the slot they fill and the name they journal.
NIMBRA_EXPORT void registerClassroomStateCallback(NimbraTextCallback cb)
{
    registerCallback("registerClassroomStateCallback", room().stateCb, cb);
}
NIMBRA_EXPORT void registerCameraCtrlResponseCallback(NimbraTextCallback cb)
{
    registerCallback("registerCameraCtrlResponseCallback", room().cameraCb, cb);
}
NIMBRA_EXPORT void registerMicCtrlResponseCallback(NimbraTextCallback cb)
{
    registerCallback("registerMicCtrlResponseCallback", room().micCb, cb);
}
NIMBRA_EXPORT void registerSpeakerCtrlResponseCallback(NimbraTextCallback cb)
{
    registerCallback("registerSpeakerCtrlResponseCallback", room().speakerCb, cb);
}
NIMBRA_EXPORT void registerAppCmdCallback(NimbraCmdCallback cb)
{
    registerCallback("registerAppCmdCallback", room().appCmdCb, cb);
}
NIMBRA_EXPORT void registerSignalStateCallback(NimbraCmdCallback cb)
{
    registerCallback("registerSignalStateCallback", room().signalStateCb, cb);
}
NIMBRA_EXPORT void registerSignalMsgCallback(NimbraCmdCallback cb)
{
    registerCallback("registerSignalMsgCallback", room().signalMsgCb, cb);
}
NIMBRA_EXPORT void registerLogCallback(NimbraLogCallback cb)
{
    registerCallback("registerLogCallback", room().logCb, cb);
}
NIMBRA_EXPORT void registerPreviewVideoDataCallback(NimbraVideoCallback cb)
{
    registerCallback("registerPreviewVideoDataCallback", room().previewCb, cb);
}
NIMBRA_EXPORT void registerRemoteVideoDataCallback(NimbraVideoCallback cb)
{
    registerCallback("registerRemoteVideoDataCallback", room().remoteVideoCb, cb);
}
NIMBRA_EXPORT void registerPreviewsPreProcessCallback(NimbraPreProcessCallback cb)
{
    registerCallback("registerPreviewsPreProcessCallback", room().preProcessCb, cb);
}
NIMBRA_EXPORT void registerRemoteAudioDataCallback(NimbraAudioCallback cb)
{
    registerCallback("registerRemoteAudioDataCallback", room().remoteAudioCb, cb);
}
