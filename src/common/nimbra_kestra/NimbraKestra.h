#pragma once

#include "AudioPlayCache.h"
#include "JsBridgeCallback.h"
#include "nimbra/NimbraApi.h"

#include "include/cef_v8.h"
#include "include/cef_values.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The real-time SDK as the AI-course page (NaBridge.Quenta) drives it: static operations over process-wide
// state. SDK calls run on "nimbra_loop" in posting order; SDK callbacks copy what they got and continue on the
// renderer thread, the only thread that touches the registry and page values.
//
// Each group of operations has its own source file (NimbraKestra*.cpp); helper classes of a group (caches and
// the like) are pairs of their own in this folder.
class NimbraKestra
{
public:
    // ---- Page-callback registry (renderer thread) ----
    static JsBridgeCallback jsBridgeCallBack;
    static void setJsBridgeCallback(const std::string& method, int action, CefRefPtr<CefV8Value> function);
    // Forgets the context, the three page functions, every filed callback and the first-frame records.
    static void resetJsBridgeCallback();
    // Runs "NativeCallBack" or the function filed under name/action_<n>: 0 run, -1 nothing filed, -2 the filed
    // value is no function, -3 no event function. Callers hold a valid NimbJsCtxGuard.
    static int runJsCallBack(const std::string& name, int action, const CefV8ValueList& arguments);
    // Answers the room entry (aiCourse/zov action 1) when a page context is there.
    static void RunEnterClassRoomCallBack(bool entered);

    // ---- Loops, created on their first post ----
    // Delay 0 runs at once on the loop's own thread, else queued in posting order.
    static void PostNimbLoop(std::function<void()> task, int delayMs = 0);
    static void PostDownloadLoop(std::function<void()> task, int delayMs = 0);

    // ---- Room ----
    static int initCore(int appType, int roomType); // queued; 0
    static int enterRoom(const std::string& info); // 0 queued, -2 no JSON, -3 no JSON object
    static int leaveRoom(); // queued; 0
    // Destroys the engine on the caller's thread, once per created engine.
    static void destoryCore();
    static bool isCoreInitialised();
    // How long leaving waits for the exit state before destroying the engine itself (200 tries 10 ms apart).
    static void setExitWait(int tries, int intervalMs);
    // The SDK configuration built from a room information object; the analytics copy has "zov_appid" empty.
    static std::string buildHostConfig(CefRefPtr<CefDictionaryValue> info, bool forAnalytics);

    // ---- Signalling and application commands ----
    // The page event {"method":"aiCourse/signal","action":..,"message":..}: 0 with a valid context, else -1.
    static int runJsSignalCallBack(int action, const std::string& message);
    static int sendXLCommand(const std::string& message); // queued; 0
    static int sendEnv(const std::string& uid); // queued; 0
    static std::string userEnvMessage(const std::string& uid);

    // ---- Devices ----
    static int enableCamera(bool on, std::string deviceId);
    static int fetchCameraMicList();
    static int enableMic(bool on, std::string deviceId);
    static int muteAudioForUserId(bool mute, const std::string& streamId);
    static int muteVideoForUserId(bool mute, const std::string& streamId);

    // ---- Media frames to the page (NimbraKestraMedia.cpp): the frame callbacks and functions below ----

    // ---- Audio caches and mixing (NimbraKestraAudio.cpp) ----
    // A group of effects: medias is the JSON text of an array of URLs; status 1 plays, 4 stops. Downloads run on
    // "nimbra_download_loop"; the group starts when all its files are local, each next item when the SDK reports
    // the previous one finished, stopped or failed.
    static int AudioCacheAndPlay(CefString medias, play_status status, int gid);
    // The background track: 1 start (downloading url when needed), 2 pause, 3 resume, 4 stop.
    static int MixingCacheAndPlay(CefString url, play_status status);
    // One speaker command (1 play, 2 pause, 3 resume, 4 stop), queued on "nimbra_loop"; 0.
    static int mixShortAudioEffect(int action, const std::string& path, int callId);
    // One microphone command (1 start, 2 pause, 3 resume, 4 stop), queued on "nimbra_loop"; 0.
    static int mixLongBackgroudAudio(int action, const std::string& path);
    // A state of the background track to the page's event function: 1 started, 2 paused, 3 resumed, 4 stopped,
    // finished or failed to start, 6 progress (time and duration in ms).
    static void runMixingCallBack(int status, int time, int duration);
    // initCore calls this after the engine is created: empties the audio caches, ends a running background
    // download and resets the mixing state on the download loop.
    static void resetAudioCaches();

    // ---- Stickers and face detection (NimbraKestraFace.cpp) ----
    // Downloads the configured sticker archive on the download loop.
    static void PreConfigSticker(CefString url);
    // "from_cache" shows the configured archive, "" removes the sticker, any other name is the archive itself;
    // a positive duration removes it again after that many milliseconds. 0.
    static int setStickerWithFilePath(const std::string& name, int durationMs);
    // Face-count reports every `interval` one-second samples, or none. 0.
    static int openFaceDetect(bool open, int interval);
    // Forgets the sticker and switches every face feature off.
    static void ResetFaceEngine();
    // One face report to the page: action 0 the face count, 1 the samples text.
    static void runFaceCallBack(int action, const std::string& text);
    // Tests: the wait of a sticker request while its archive downloads (3000 ms), a factor on the sticker's
    // removal delay (1), and the clock of the face events' analytics throttle (seconds since the epoch).
    struct FaceTiming
    {
        int retryMs = 3000;
        double removalScale = 1.0;
        std::function<uint64_t()> seconds;
    };
    static void setFaceTiming(FaceTiming timing);
    static uint64_t faceEventSeconds();

    // ---- Classroom states ----
    static constexpr char NIMBRA_CLASSROOM_STATE_JOINROOM_START[] = "BZ_CLASSROOM_STATE_JOINROOM_START";
    static constexpr char NIMBRA_CLASSROOM_STATE_JOINROOM_REQ_START[] = "BZ_CLASSROOM_STATE_JOINROOM_REQ_START";
    static constexpr char NIMBRA_CLASSROOM_STATE_JOINROOM_REQ_SUCCESS[] = "BZ_CLASSROOM_STATE_JOINROOM_REQ_SUCCESS";
    static constexpr char NIMBRA_CLASSROOM_STATE_JOINROOM_REQ_ERROR[] = "BZ_CLASSROOM_STATE_JOINROOM_REQ_ERROR";
    static constexpr char NIMBRA_CLASSROOM_STATE_SIGNAL_IPLIST_NULL[] = "BZ_CLASSROOM_STATE_SIGNAL_IPLIST_NULL";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_JOINROOM_CORE_INIT_FAIL[]
        = "BZ_CLASSROOM_STATE_JOINROOM_CORE_INIT_FAIL";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_JOINROOM_AV_INIT_SUCCESS[]
        = "BZ_CLASSROOM_STATE_JOINROOM_AV_INIT_SUCCESS";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_CONNECT_START[] = "BZ_CLASSROOM_STATE_SIGNAL_CONNECT_START";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_INIT_FAIL[] = "BZ_CLASSROOM_STATE_SIGNAL_INIT_FAIL";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_ERROR[] = "BZ_CLASSROOM_STATE_SIGNAL_ERROR";
    static constexpr char NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_CONNECT_CLOSE[] = "BZ_CLASSROOM_STATE_SIGNAL_CONNECT_CLOSE";
    static constexpr char NIMBRA_CLASSROOM_STATE_SIGNAL_CONNECT_SUCCESS[] = "BZ_CLASSROOM_STATE_SIGNAL_CONNECT_SUCCESS";
    static constexpr char NIMBRA_CLASSROOM_STATE_JOINROOM_SUCCESS[] = "BZ_CLASSROOM_STATE_JOINROOM_SUCCESS";
    static constexpr char NIMBRA_CLASSROOM_STATE_ENTER_ROOM_SUCCESS[] = "ENTER_ROOM_SUCCESS";
    static constexpr char NIMBRA_CLASSROOM_STATE_ENTER_ROOM_FAIL[] = "BRENZO_ENTER_ROOM_FAIL";
    static constexpr char NIMBRA_CLASSROOM_STATE_ENTER_ROOM_FAIL_OPT[] = "BRENZO_ENTER_ROOM_FAIL_OPT";
    static constexpr char NIMBRA_CLASSROOM_STATE_EXITROOM_START[] = "BZ_CLASSROOM_STATE_EXITROOM_START";
    static constexpr char NIMBRA_CLASSROOM_STATE_EXITROOM_SUCCESS[] = "BZ_CLASSROOM_STATE_EXITROOM_SUCCESS";
    static constexpr char NIMBRA_CLASSROOM_STATE_RELEASE_CLASSROOM_END[] = "BZ_CLASSROOM_STATE_RELEASE_CLASSROOM_END";
    static constexpr char NIMBRA_CLASSROOM_STATE_RELEASE_AV_END[] = "BZ_CLASSROOM_STATE_RELEASE_AV_END";

    // ---- Capture events of the device, mixing and effect answers ----
    static constexpr char NIMBRA_CAPTURE_CAMEAR_LIST[] = "CAPTURE_DEVICE_LIST";
    static constexpr char NIMBRA_CAPTURE_CAMEAR_OPEN[] = "CAPTURE_CAMEAR_OPEN";
    static constexpr char NIMBRA_CAPTURE_CAMEAR_CLOSE[] = "CAPTURE_CAMEAR_CLOSE";
    static constexpr char NIMBRA_CAPTURE_CAMEAR_OPEN_ERROR[] = "CAPTURE_CAMEAR_OPEN_ERROR";
    static constexpr char NIMBRA_CAPTURE_CAMEAR_CORED_ERROR[] = "CAPTURE_CAMEAR_CORED_ERROR";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_LIST[] = "CAPTURE_DEVICE_LIST";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_OPEN[] = "CAPTURE_MICPHONE_OPEN";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_CLOSE[] = "CAPTURE_MICPHONE_CLOSE";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_RECORD_ERROR[] = "CAPTURE_MICPHONE_RECORD_ERROR";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_OPEN_ERROR[] = "CAPTURE_MICPHONE_OPEN_ERROR";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_START_MIXING[] = "START_MIXING";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_PAUSE_MIXING[] = "PAUSE_MIXING";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_STOP_MIXING[] = "STOP_MIXING";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_RESUME_MIXING[] = "RESUME_MIXING";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_SET_MIXING_VOLUME[] = "SET_MIXING_VOLUME";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_MIXING_FINISHED[] = "MIXING_FINISHED";
    static constexpr char NIMBRA_CAPTURE_MICPHONE_MIXING_PROGRESS[] = "MIXING_PROGRESS";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_PLAY_AUDIO_EFFECT[] = "PLAY_AUDIO_EFFECT";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_PAUSE_AUDIO_EFFECT[] = "PAUSE_AUDIO_EFFECT";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_RESUME_AUDIO_EFFECT[] = "RESUME_AUDIO_EFFECT";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_AUDIO_EFFECT_FINISHED[] = "AUDIO_EFFECT_FINISHED";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_STOP_AUDIO_EFFECT[] = "STOP_AUDIO_EFFECT";
    static constexpr char NIMBRA_CAPTURE_SPEAKER_ON_REMOTE_CRTL[] = "ON_REMOTE_CRTL";

    // ---- Signalling and classroom commands ----
    static constexpr char NIMBRA_SIGNAL_USER_ROOM_ENTER[] = "USER_ROOM_ENTER";
    static constexpr char NIMBRA_SIGNAL_USER_ROOM_EXIT[] = "USER_ROOM_EXIT";
    static constexpr char NIMBRA_SIGNAL_USER_ROOM_KICKOFF[] = "USER_ROOM_KICKOFF";
    static constexpr char NIMBRA_SIGNAL_USER_ROOM_EVN[] = "USER_ROOM_EVN";
    static constexpr char NIMBRA_SIGNAL_BZDC_SERVER_ACK[] = "BZDC_SERVER_ACK";
    static constexpr char NIMBRA_SIGNAL_BZDC_STATUS[] = "BZDC_STATUS";
    static constexpr char NIMBRA_SIGNAL_H5_CLASSROOM_MESSAGE[] = "H5_CLASSROOM_MESSAGE";
    static constexpr char NIMBRA_SIGNAL_ROOMINFO_RESP_MSG_DATA[] = "ROOMINFO_RESP_MSG_DATA";
    static constexpr char NIMBRA_BZ_CLASSROOM_CMD_LINE_SWITCH[] = "BZ_CLASSROOM_CMD_LINE_SWITCH";
    static constexpr char NIMBRA_BZ_CLASSROOM_CMD_CORE_VENDOR[] = "BZ_CLASSROOM_CMD_CORE_VENDOR";

    // The analytics id of the SDK side.
    static constexpr char kEventId[] = "nimbra_kestra";
};

// A new NUL-terminated copy of an SDK text (null for null), freed with delete[] by the task that gets it.
signed char* int8_t_copy(NimbraText text);
// Continues a callback on the renderer thread; false (nothing posted) when no renderer runs.
bool PostToRenderer(std::function<void()> task);

// The SDK callbacks initCore registers, in its order.
void onClassroomStateCallback(NimbraText state);
void onCameraCtrlResponseCallback(NimbraText json);
void onMicCtrlResponseCallback(NimbraText json);
void onSpeakerCtrlResponseCallback(NimbraText json);
void onAppCmdCallback(NimbraText cmd, int error, NimbraText data);
void onSignalStateCallback(NimbraText cmd, int error, NimbraText data);
void onSignalMsgCallback(NimbraText cmd, int error, NimbraText data);
// The frame callbacks copy the frame and continue on the renderer thread (NimbraKestraMedia.cpp).
void onRemoteVideoDataCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces, const void* bytes,
    int& length, NimbraText streamId);
void onPreviewVideoDataCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId);
bool onPreviewsPreProcessCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId);
void onRemoteAudioDataCallback(NimbraText userId, int sampleRate, int& channels, int& bytesPerSample, int& volume,
    const void* bytes, int& length, NimbraText streamId);
void onLogCallback(NimbraText first, NimbraText second, NimbraText third);
// On the renderer thread: one frame to the page's video or audio function as an object with its own ArrayBuffer;
// the first frame of each user after a registration is reported.
void VideoCallBackOnUI(const std::string& uid, const std::string& streamId, int width, int height, int rotation,
    int faces, const std::vector<unsigned char>& bytes);
void AudioCallBackOnUI(const std::string& uid, const std::string& streamId, int sampleRate, int channels,
    int bytesPerSample, int volume, const std::vector<unsigned char>& bytes);
// Sets the sticker on the face engine and, for a positive duration, removes it again after that long.
void excuteSetSticker(const std::string& path, int durationMs);
