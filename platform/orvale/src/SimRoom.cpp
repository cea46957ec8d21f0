/*
 * Plays the classroom service: it takes the application's calls, traces them and answers with JSON
 * messages through the registered callbacks. Most answers go through send, which queues them on
 * m_events with a delay, while room entry and the teacher's arrival are queued tasks that call the
 * callbacks directly. moment ties the scenario to this flow by posting the extra messages or the
 * crash scripted for a named point. m_roomSerial cancels stale work: starting, stopping or
 * destroying raises it, and a queued entry that carries an older number does nothing.
 */
#include "SimRoom.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace orvale {

namespace {

struct Device
{
    const char* name;
    const char* id;
};
// The names are what deviceCtrl compares with the request, and a camera's position is the index
// given to SimMedia::setCamera.
const Device kCameras[2] = { { "Sim Camera HD", "sim-cam-0" }, { "Sim Camera 2", "sim-cam-1" } };
const Device kMics[2] = { { "Sim Microphone", "sim-mic-0" }, { "Sim Headset Mic", "sim-mic-1" } };

// Takes ownership of the item and deletes it, so callers must not use it afterwards. If printing
// fails, the result is an empty string.
std::string printed(cJSON* item)
{
    char* text = cJSON_PrintUnformatted(item);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(item);
    return out;
}

// {"type":type,"data":data}; data is a JSON string holding inner when asString, else the parsed inner value.
std::string message(const char* type, const std::string& inner, bool asString)
{
    cJSON* msg = cJSON_CreateObject();
    cJSON_AddStringToObject(msg, "type", type);
    if (asString) {
        cJSON_AddStringToObject(msg, "data", inner.c_str());
    } else {
        // Text that doesn't parse, the empty string included, yields an empty object, so data is
        // present either way. The message takes ownership of the parsed value and printed frees
        // both.
        cJSON* data = cJSON_Parse(inner.c_str());
        cJSON_AddItemToObject(msg, "data", data ? data : cJSON_CreateObject());
    }
    return printed(msg);
}

// Three bytes become four characters, and a rest of one or two bytes is padded with '='. "Student"
// has 7 bytes: two full groups and one byte over, giving U3R1ZGVudA==. The casts to unsigned char
// keep bytes from 0x80 up from being sign-extended into the neighbouring bits.
std::string base64(const std::string& in)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as an addition because in.size() - 2 would wrap around for inputs shorter than two
    // bytes.
    while (i + 2 < in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
        i += 3;
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Only a JSON true counts: a missing key, a null object, the number 1 or the string "true" all
// give false.
bool flag(const cJSON* obj, const char* key)
{
    return cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(obj, key));
}

// A missing key or a value of another type reads as an empty string. The result is a copy, so it
// stays valid after the JSON tree is deleted.
std::string text(const cJSON* obj, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

} // namespace

SimRoom& SimRoom::instance()
{
    // Never destroyed: SDK threads may still run while the process ends.
    static SimRoom* room = new SimRoom();
    return *room;
}

SimRoom::SimRoom()
    : m_scenario(SimScenario::fromEnvironment())
{
    // Created in the body, after the other members exist, because its thread calls moment, which
    // uses the scenario and the event queue.
    m_media = std::make_unique<SimMedia>(m_callbacks, m_scenario, [this] { moment("firstFrame"); });
}

// The callback is looked up when the event runs, not when it is posted, so one registered during
// the delay still gets the message. With none registered by then, the message is dropped. The text
// is captured by value because the caller's string may be gone.
void SimRoom::send(int delayMs, Callback which, int error, const std::string& text)
{
    m_events.post(delayMs, [this, which, error, text] {
        OrvaleCommonCallBack cb = nullptr;
        switch (which) {
        case Callback::Signal:
            cb = m_callbacks.signal;
            break;
        case Callback::Device:
            cb = m_callbacks.device;
            break;
        case Callback::Core:
            cb = m_callbacks.core;
            break;
        case Callback::Log:
            cb = m_callbacks.log;
            break;
        case Callback::Network:
            cb = m_callbacks.network;
            break;
        }
        if (cb)
            cb(m_callbacks.coreId, error, text.c_str());
    });
}

// Any name not listed here, an empty one included, goes to the signal callback.
void SimRoom::sendNamed(int delayMs, const std::string& which, int error, const std::string& text)
{
    Callback cb = Callback::Signal;
    if (which == "device")
        cb = Callback::Device;
    else if (which == "core")
        cb = Callback::Core;
    else if (which == "log")
        cb = Callback::Log;
    else if (which == "network")
        cb = Callback::Network;
    send(delayMs, cb, error, text);
}

// Delays count from this call. Several messages may name the same moment, and each is posted; a
// moment that comes again posts them again.
void SimRoom::moment(const std::string& name)
{
    for (const SimMessage& m : m_scenario.messages) {
        if (m.after == name)
            sendNamed(m.delayMs, m.callback, m.error, m.text);
    }
    // The abort is posted as an event, so the call that reached the moment goes on and the crash
    // happens on the scheduler's side.
    if (!m_scenario.crashAfter.empty() && m_scenario.crashAfter == name)
        m_events.post(m_scenario.crashDelayMs, [] { std::abort(); });
}

void SimRoom::trace(const std::string& call, const std::string& detail)
{
    if (!m_scenario.traceFile.empty()) {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        // Opened for appending and closed for each line, so lines already written are not lost in
        // stdio's buffer when a scripted abort ends the process. The mutex keeps calls from
        // different threads from writing at once.
        if (FILE* file = std::fopen(m_scenario.traceFile.c_str(), "ae")) {
            std::fprintf(file, "%s %s\n", call.c_str(), detail.c_str());
            std::fclose(file);
        }
    }
    if (!m_scenario.traceCalls)
        return;
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "call", call.c_str());
    cJSON_AddStringToObject(data, "detail", detail.c_str());
    // This goes through send, which does not trace, so a trace message can't cause another one.
    send(0, Callback::Log, 0, message("SDK_TRACE", printed(data), false));
}

void SimRoom::initCore(int coreId, int type, const std::string& opt)
{
    // Stored before anything is sent, because callbacks pass this id. There is a single slot, so
    // after a second initCore all messages carry the newer id.
    m_callbacks.coreId = coreId;
    trace("initCore", opt);
    send(m_scenario.initDelayMs, Callback::Core, m_scenario.initFail ? 1 : 0,
        message(m_scenario.initFail ? "CORE_INIT_FAIL" : "CORE_INIT_SUCCESS", "", true));
    // Marks the call, not its result: messages tied to it count their delay from here, whatever
    // initDelayMs is.
    moment("initCore");
}

void SimRoom::destroyCore(int coreId)
{
    trace("destroyCore", std::to_string(coreId));
    m_media->stopAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inRoom = false;
        // Raising the serial makes a pending room entry or teacher arrival from before this call
        // return without effect.
        ++m_roomSerial;
    }
    send(0, Callback::Core, 0, message("CORE_DESTROY_SUCCESS", "", true));
    moment("destroyCore");
}

void SimRoom::startRoom(int coreId, const std::string& opt)
{
    trace("startRoom", opt);
    // The outside vendor's room options name the vendor's line code; the own line's do not.
    cJSON* options = cJSON_Parse(opt.c_str());
    // Options that don't parse give a null tree, in which the key is not found, so they count as
    // the own line.
    const bool outside = cJSON_GetObjectItemCaseSensitive(options, "linecode") != nullptr;
    cJSON_Delete(options);
    m_media->setRgbFrames(outside);
    unsigned serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each start gets its own number. If this one takes 5 and stopRoom follows before the
        // entry is due, the current number is 6 and the entry queued with 5 gives up; a second
        // startRoom has the same effect.
        serial = ++m_roomSerial;
    }
    moment("startRoom");
    // Both scripted failures return before the entry is queued, so no teacher or remote media
    // follows.
    if (m_scenario.roomResult == "selectServerFail") {
        send(m_scenario.roomDelayMs, Callback::Core, 1, message("SELECT_SERVER_FAIL", "", true));
        return;
    }
    if (m_scenario.roomResult == "enterRoomFail") {
        send(m_scenario.roomDelayMs, Callback::Core, 1, message("BRENZO_ENTER_ROOM_FAIL", "", true));
        return;
    }
    if (outside) {
        cJSON* auth = cJSON_CreateObject();
        cJSON_AddStringToObject(auth, "nickname", base64("Student").c_str());
        cJSON_AddStringToObject(auth, "userId", "student-1");
        cJSON_AddStringToObject(auth, "avatar", "");
        cJSON_AddStringToObject(auth, "teacherUniqueUserId", "teacher-1");
        cJSON_AddStringToObject(auth, "teacherImg", "");
        cJSON_AddStringToObject(auth, "courseTitle", base64("Simulated class").c_str());
        cJSON_AddBoolToObject(auth, "roomVideo", true);
        cJSON_AddBoolToObject(auth, "chatAvaliable", true);
        const auto ms
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        cJSON_AddNumberToObject(auth, "currentTimestamp", static_cast<double>(ms));
        cJSON* data = cJSON_CreateObject();
        cJSON_AddItemToObject(data, "authInfo", auth);
        // The data is sent as a string, so the receiver has to parse twice: first the message,
        // then the authInfo object inside data. The nickname and course title in it are base64 as
        // well.
        send(m_scenario.roomDelayMs, Callback::Signal, 0, message("AUTH_INFO_FETCHED", printed(data), true));
    }
    m_events.post(m_scenario.roomDelayMs, [this, serial] {
        {
            // The lock covers only the check and the flag. It is released before the callbacks, so
            // the application may call stopRoom from inside one without a deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (serial != m_roomSerial)
                return;
            m_inRoom = true;
        }
        if (OrvaleCommonCallBack cb = m_callbacks.core)
            cb(m_callbacks.coreId, 0, message("ENTER_ROOM_SUCCESS", "", true).c_str());
        // The inner text is escaped once for C++ and once for JSON. After parsing, msg reads
        // [info]:SC| followed by a JSON object with event_id and sender.
        if (OrvaleCommonCallBack cb = m_callbacks.log) {
            cb(m_callbacks.coreId, 0,
                message("LOG",
                    "{\"msg\":\"[info]:SC|{\\\"event_id\\\":\\\"sdk_enter_room\\\",\\\"sender\\\":\\\"orvale\\\"}\"}",
                    false)
                    .c_str());
        }
        if (OrvaleCommonCallBack cb = m_callbacks.network)
            cb(m_callbacks.coreId, 0, message("NETWORK_QUALITY", "{\"quality\":5}", false).c_str());
        moment("enterRoom");
        // The teacher's delay starts at the entry, not at startRoom.
        if (m_scenario.teacher)
            m_events.post(m_scenario.teacherJoinMs, [this, serial] {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Checked a second time because the application may have left or restarted the
                    // room while the teacher was due.
                    if (serial != m_roomSerial || !m_inRoom)
                        return;
                }
                teacherJoins();
            });
    });
}

// Runs inside a queued event and calls the signal callback directly, so both messages are
// delivered before the teacher's streams are switched on. Without a signal callback the media
// still starts.
void SimRoom::teacherJoins()
{
    if (OrvaleCommonCallBack cb = m_callbacks.signal) {
        cb(m_callbacks.coreId, 0,
            message("TEACHER_ROOM_ENTER", "{\"role\":\"1\",\"uid\":\"teacher-1\",\"username\":\"Teacher\"}", true)
                .c_str());
        cb(m_callbacks.coreId, 0, message("VIDEO_PLAY_START", "{\"uid\":\"teacher-1\"}", true).c_str());
    }
    m_media->setActive(SimMedia::Remote, true);
    m_media->setActive(SimMedia::TeacherAudio, true);
    moment("teacher");
}

void SimRoom::stopRoom(int coreId)
{
    trace("stopRoom", std::to_string(coreId));
    // This switches off all streams, so local camera previews and microphones end with the room
    // too and need a new open command.
    m_media->stopAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inRoom = false;
        ++m_roomSerial;
    }
    // Sent whether or not a room had been entered.
    send(0, Callback::Core, 0, message("EXIT_ROOM_SUCCESS", "", true));
    moment("stopRoom");
}

// Handles both setCameraCtrl and setMicphoneCtrl. An unknown action, or options that don't parse,
// leave the action unmatched and get no answer.
void SimRoom::deviceCtrl(bool camera, const std::string& opt)
{
    cJSON* cmd = cJSON_Parse(opt.c_str());
    const std::string action = text(cmd, "action");
    if (action == "devicelist") {
        // The list holds cameras and microphones together, whichever of the two controls asked for
        // it.
        cJSON* data = cJSON_CreateObject();
        cJSON* cameras = cJSON_AddArrayToObject(data, "cameras");
        for (const Device& d : kCameras) {
            cJSON* c = cJSON_CreateObject();
            cJSON_AddStringToObject(c, "name", d.name);
            cJSON_AddStringToObject(c, "deviceid", d.id);
            cJSON* subtype = cJSON_AddArrayToObject(c, "subtype");
            cJSON_AddItemToArray(subtype, cJSON_CreateString("yuyv422"));
            cJSON* maxframe = cJSON_AddArrayToObject(c, "maxframe");
            cJSON_AddItemToArray(maxframe, cJSON_CreateNumber(30));
            cJSON* minframe = cJSON_AddArrayToObject(c, "minframe");
            cJSON_AddItemToArray(minframe, cJSON_CreateNumber(5));
            cJSON* wh = cJSON_AddArrayToObject(c, "wh");
            cJSON* size = cJSON_CreateObject();
            cJSON_AddNumberToObject(size, "w", 320);
            cJSON_AddNumberToObject(size, "h", 240);
            cJSON_AddItemToArray(wh, size);
            cJSON_AddItemToArray(cameras, c);
        }
        cJSON* mics = cJSON_AddArrayToObject(data, "mics");
        for (const Device& d : kMics) {
            cJSON* m = cJSON_CreateObject();
            cJSON_AddStringToObject(m, "name", d.name);
            cJSON_AddStringToObject(m, "deviceid", d.id);
            cJSON_AddItemToArray(mics, m);
        }
        send(0, Callback::Device, 0, message("CAPTURE_DEVICE_LIST", printed(data), false));
    } else if (action == "devicectrl") {
        const bool open = flag(cmd, "devicestatus");
        const bool setting = flag(cmd, "setting");
        const std::string mode = setting ? "setting" : "preview";
        // The name is accepted under either spelling of the key, with the lower-case one first.
        std::string name = text(cmd, "devicename");
        if (name.empty())
            name = text(cmd, "deviceName");
        bool known = name.empty();
        int index = 0; // an open without a name opens the first device
        // Both arrays need the same length: only then does the conditional stay an array that a
        // range-for can walk. With different lengths it would decay to a pointer and not compile.
        for (const Device& d : camera ? kCameras : kMics) {
            if (name == d.name) {
                known = true;
                index = static_cast<int>(&d - (camera ? kCameras : kMics));
            }
        }
        // A close succeeds whatever the name. An open needs a known or empty name and no scripted
        // failure: "Sim Camera 2" opens with index 1, while an unlisted name reports error 1 and
        // state "error".
        const bool ok = !open || (known && !m_scenario.deviceOpenFail);
        const char* type = nullptr;
        if (!open)
            type = camera ? "CAPTURE_CAMEAR_CLOSE" : "CAPTURE_MICPHONE_CLOSE";
        else if (!ok)
            type = camera ? "CAPTURE_CAMEAR_OPEN_ERROR" : "CAPTURE_MICPHONE_OPEN_ERROR";
        else
            type = camera ? "CAPTURE_CAMEAR_OPEN" : "CAPTURE_MICPHONE_OPEN";
        SimMedia::Stream stream = camera ? (setting ? SimMedia::Setting : SimMedia::Preview)
                                         : (setting ? SimMedia::MicSetting : SimMedia::MicPreview);
        // The picture is chosen before the stream is switched on, so the first frame after opening
        // already shows the right camera.
        if (camera && open && ok)
            m_media->setCamera(stream, index);
        // A failed open also switches the stream off, even if an earlier open had started it.
        m_media->setActive(stream, open && ok);
        cJSON* data = cJSON_CreateObject();
        cJSON_AddStringToObject(data, "state", open ? (ok ? "open" : "error") : "close");
        cJSON_AddStringToObject(data, "mode", mode.c_str());
        send(0, Callback::Device, ok ? 0 : 1, message(type, printed(data), false));
        // Only a successful open counts as a moment, for preview and setting mode alike.
        if (open && ok)
            moment(camera ? "cameraOpen" : "micOpen");
    }
    cJSON_Delete(cmd);
}

void SimRoom::cameraCtrl(int coreId, const std::string& opt)
{
    trace("setCameraCtrl", opt);
    deviceCtrl(true, opt);
}

void SimRoom::micphoneCtrl(int coreId, const std::string& opt)
{
    trace("setMicphoneCtrl", opt);
    deviceCtrl(false, opt);
}

// The speaker has no simulated state, so the call is only traced and gets no device message.
void SimRoom::speakerCtrl(int coreId, const std::string& opt)
{
    trace("setSpeakerCtrl", opt);
}

void SimRoom::signalMessage(int coreId, const std::string& data)
{
    trace("sendSignalMessage", data);
    // Echoed as a string rather than parsed, so text that isn't JSON comes back as it was sent.
    if (m_scenario.echoSignal)
        send(0, Callback::Signal, 0, message("SIGNAL_ECHO", data, true));
    moment("signal");
}

void SimRoom::cloudConfig(const std::string& key, const std::string& value)
{
    trace("setCloudConfig", key + "=" + value);
}

// Unlike destroyCore, this posts no result message and names no moment. The serial is raised
// besides clearing the queue, so an entry task that has started but not yet passed its check also
// gives up.
void SimRoom::destroyAll()
{
    trace("destroyAll", "");
    m_media->stopAll();
    m_events.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inRoom = false;
    ++m_roomSerial;
}

} // namespace orvale
