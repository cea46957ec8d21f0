/*
 * Simulates the classroom: client calls run scripted moments and queue timed answers, which the
 * scheduler delivers through the callback slots. A normal run is setAccessToken, initClassroom,
 * then startClassroom, after which a teacher may arrive, send the scenario's lines and leave.
 * Moments tie this together, as each one informs the media object and sends the scenario messages
 * attached to it. Slots are read when an answer leaves, so a callback registered in the meantime
 * still gets it. The mutex guards the room id, user id, token and journal file and is not held
 * during callbacks.
 */
#include "NimbraRoom.h"

#include "NimbraMedia.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace nimbra {

namespace {

const NimbraText kEmpty = reinterpret_cast<NimbraText>("");

NimbraText sdkText(const std::string& text)
{
    return reinterpret_cast<NimbraText>(text.c_str());
}

std::string textOf(const cJSON* obj, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? std::string(item->valuestring) : std::string();
}

// Takes over the item and frees it, so the caller must not use or delete it afterwards.
std::string printed(cJSON* item)
{
    char* out = cJSON_PrintUnformatted(item);
    std::string text = out ? out : "";
    cJSON_free(out);
    cJSON_Delete(item);
    return text;
}

// Wraps the data as {"type":...,"data":...}. The data tree passes to the message and is freed with
// it; null gives an empty object.
std::string answer(const char* type, cJSON* data)
{
    cJSON* msg = cJSON_CreateObject();
    cJSON_AddStringToObject(msg, "type", type);
    cJSON_AddItemToObject(msg, "data", data ? data : cJSON_CreateObject());
    return printed(msg);
}

// The caller owns the returned tree until answer() takes it over. The indexes are texts, "0" and
// "1".
cJSON* deviceList(bool camera)
{
    cJSON* data = cJSON_CreateObject();
    cJSON* list = cJSON_AddArrayToObject(data, camera ? "camera" : "microphone");
    const char* names[2][2] = { { "Nimbra Camera A", "Nimbra Camera B" }, { "Nimbra Mic A", "Nimbra Mic B" } };
    for (int i = 0; i < 2; ++i) {
        cJSON* dev = cJSON_CreateObject();
        cJSON_AddStringToObject(dev, "deviceindex", std::to_string(i).c_str());
        cJSON_AddStringToObject(dev, "devicename", names[camera ? 0 : 1][i]);
        cJSON_AddItemToArray(list, dev);
    }
    return data;
}

} // namespace

NimbraRoom& NimbraRoom::instance()
{
    // Kept to the end of the process: callbacks may still leave while static objects go.
    static NimbraRoom* room = new NimbraRoom;
    return *room;
}

// Must not reach for NimbraMedia: building that object asks for the room, which would enter this
// unfinished initialization again.
NimbraRoom::NimbraRoom()
    : m_scenario(NimbraScenario::fromEnvironment())
{
    if (const char* path = std::getenv("LUMO_NIMBRA_JOURNAL"))
        m_journalPath = path;
}

// Appends one line such as {"call":"getVersion","args":[]}; without a path it does nothing. It
// takes the mutex, so callers must not hold it.
void NimbraRoom::journal(const char* call, const std::string& argsJson)
{
    if (m_journalPath.empty())
        return;
    cJSON* line = cJSON_CreateObject();
    cJSON_AddStringToObject(line, "call", call);
    // Parsed so that the arguments nest as JSON and not as quoted text; what cannot be parsed
    // becomes an empty array.
    cJSON* args = cJSON_Parse(argsJson.c_str());
    cJSON_AddItemToObject(line, "args", args ? args : cJSON_CreateArray());
    const std::string text = printed(line) + "\n";
    std::lock_guard<std::mutex> lock(m_mutex);
    // Opened and closed for each line, so an entry has left the process's buffer before the call
    // goes on; "e" closes the descriptor in programs started by exec.
    if (FILE* f = std::fopen(m_journalPath.c_str(), "ae")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void NimbraRoom::state(int delayMs, const std::string& text)
{
    // The text is captured by value because the caller's string may be gone when the task runs.
    m_scheduler.post(delayMs, [this, text] {
        if (auto cb = stateCb.load())
            cb(sdkText(text));
    });
}

void NimbraRoom::signal(int delayMs, const std::string& cmd, const std::string& data)
{
    m_scheduler.post(delayMs, [this, cmd, data] {
        if (auto cb = signalMsgCb.load())
            cb(sdkText(cmd), 0, sdkText(data));
        // Only these two commands raise the "signal" moment, after the client's callback has
        // returned or when none is set.
        if (cmd == "H5_CLASSROOM_MESSAGE" || cmd == "USER_ROOM_ENTER")
            moment("signal");
    });
}

void NimbraRoom::text(int delayMs, std::atomic<NimbraTextCallback>& cb, const std::string& text)
{
    // The slot is captured by reference and read when the task runs; this works for slots that
    // live in the room, which is never destroyed.
    m_scheduler.post(delayMs, [&cb, text] {
        if (auto fn = cb.load())
            fn(sdkText(text));
    });
}

// Sends the scenario's extra callbacks of this moment.
void NimbraRoom::moment(const std::string& name)
{
    // Media comes first, so the streams are switched before the scenario's messages go out.
    NimbraMedia::instance().moment(name);
    for (const NimbraMessage& m : m_scenario.messages) {
        if (m.after != name)
            continue;
        // A waited message leaves from a thread of its own while the caller blocks until its
        // callback returns, so that callback must not wait for the caller. The join also keeps the
        // reference valid; the delayed branch takes a copy.
        if (m.waited)
            std::thread([this, &m] { send(m); }).join();
        else
            m_scheduler.post(m.delayMs, [this, m] { send(m); });
    }
}

// Calls the slots directly and not through signal(), so a scripted message does not raise the
// "signal" moment again.
void NimbraRoom::send(const NimbraMessage& m)
{
    if (m.callback == "state" || m.callback == "camera" || m.callback == "mic" || m.callback == "speaker") {
        auto& slot = m.callback == "state" ? stateCb
            : m.callback == "camera"       ? cameraCb
            : m.callback == "mic"          ? micCb
                                           : speakerCb;
        if (auto cb = slot.load())
            cb(sdkText(m.callback == "state" ? m.cmd : m.data));
        return;
    }
    if (m.callback == "log") {
        // The callback takes three texts; data fills the last two.
        if (auto cb = logCb.load())
            cb(sdkText(m.cmd), sdkText(m.data), sdkText(m.data));
        return;
    }
    // A callback name not matched so far ends up in the signal message slot.
    auto& slot = m.callback == "appcmd" ? appCmdCb : m.callback == "signalState" ? signalStateCb : signalMsgCb;
    if (auto cb = slot.load())
        cb(sdkText(m.cmd), m.error, sdkText(m.data));
}

void NimbraRoom::createEngine()
{
    moment("createEngine");
}

void NimbraRoom::destroyEngine()
{
    // Safe inside the SDK's own callback: the scheduler only drops what has not started.
    m_scheduler.clear();
    // Runs after the clearing, so delayed messages tied to this moment stay queued.
    moment("destroyEngine");
}

void NimbraRoom::setAccessToken(const std::string& info)
{
    // Text that cannot be parsed empties the room id, user id and token, and the next
    // initClassroom then reports a request error.
    cJSON* root = cJSON_Parse(info.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roomId = textOf(root, "roomId");
    // The room information gives the user id as a number; older texts as a string.
    const cJSON* userId = cJSON_GetObjectItemCaseSensitive(root, "userId");
    m_userId = cJSON_IsNumber(userId) ? std::to_string(userId->valueint) : textOf(root, "userId");
    m_token = textOf(root, "token");
    cJSON_Delete(root);
}

void NimbraRoom::initClassroom()
{
    bool complete;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A missing user id does not stop the join.
        complete = !m_roomId.empty() && !m_token.empty();
    }
    // The sequence is queued from the SDK's thread, so a callback that destroys the engine drops all of it.
    m_scheduler.post(0, [this, complete] { joinSequence(complete); });
    moment("initClassroom");
}

// Queues the whole run at multiples of the step: with 20 ms the connect result is due at 100 and
// JOINROOM_SUCCESS at 120.
void NimbraRoom::joinSequence(bool complete)
{
    const int step = m_scenario.stepMs;
    state(0, "BZ_CLASSROOM_STATE_JOINROOM_START");
    state(step, "BZ_CLASSROOM_STATE_JOINROOM_REQ_START");
    if (!complete) {
        state(2 * step, "BZ_CLASSROOM_STATE_JOINROOM_REQ_ERROR");
        return;
    }
    state(2 * step, "BZ_CLASSROOM_STATE_JOINROOM_REQ_SUCCESS");
    state(3 * step, "BZ_CLASSROOM_STATE_JOINROOM_AV_INIT_SUCCESS");
    state(4 * step, "BZ_CLASSROOM_STATE_SIGNAL_CONNECT_START");
    // A scripted failure takes the place of the connect success, and the "joined" moment does not
    // come.
    if (!m_scenario.failState.empty()) {
        state(5 * step, m_scenario.failState);
        return;
    }
    state(5 * step, "BZ_CLASSROOM_STATE_SIGNAL_CONNECT_SUCCESS");
    state(6 * step, "BZ_CLASSROOM_STATE_JOINROOM_SUCCESS");
    m_scheduler.post(6 * step, [this] { moment("joined"); });
}

void NimbraRoom::startClassroom()
{
    moment("startClassroom");
    state(m_scenario.enterMs, m_scenario.enterState);
    // With another state neither the "entered" moment nor the teacher follows.
    if (m_scenario.enterState != "ENTER_ROOM_SUCCESS")
        return;
    m_scheduler.post(m_scenario.enterMs, [this] { moment("entered"); });
    // Counted from the entry: enterMs 100 and teacherMs 500 bring the teacher at 600 ms.
    if (m_scenario.teacher)
        m_scheduler.post(m_scenario.enterMs + m_scenario.teacherMs, [this] { teacherArrives(); });
}

void NimbraRoom::teacherArrives()
{
    // Copied in a short scope so the lock is gone before moment() below, whose waited messages may
    // call back into the room.
    std::string userId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        userId = m_userId;
    }
    signal(0, "USER_ROOM_ENTER", R"({"uid":"9001","role":"1"})");
    signal(5, "ROOMINFO_RESP_MSG_DATA", R"({"roomId":"demo","teacher":"9001","product":1})");
    cJSON* env = cJSON_CreateObject();
    cJSON_AddStringToObject(env, "uid", userId.c_str());
    signal(10, "USER_ROOM_EVN", printed(env));
    // Running time of the lesson: with lessonMs 100, two lines leave at 110 and 210 and the exit
    // follows at 310.
    int at = 10;
    for (const std::string& line : m_scenario.lesson) {
        at += m_scenario.lessonMs;
        cJSON* msg = cJSON_CreateObject();
        cJSON_AddStringToObject(msg, "from", "9001");
        cJSON_AddStringToObject(msg, "text", line.c_str());
        signal(at, "H5_CLASSROOM_MESSAGE", printed(msg));
    }
    at += m_scenario.lessonMs;
    signal(at, "USER_ROOM_EXIT", R"({"uid":"9001","role":"1"})");
    // This moment is what stops the teacher's streams, at the time of the exit message.
    m_scheduler.post(at, [this] { moment("lessonEnd"); });
    moment("teacher");
}

void NimbraRoom::exitClassroom()
{
    moment("exitClassroom");
    // Without exitState no exit states are sent, and what is queued, such as the rest of the
    // lesson, stays queued.
    if (!m_scenario.exitState)
        return;
    // Drops lesson messages that have not started, so they do not arrive among the exit states.
    m_scheduler.clear();
    state(0, "BZ_CLASSROOM_STATE_EXITROOM_START");
    state(5, "BZ_CLASSROOM_STATE_EXITROOM_SUCCESS");
    state(10, "BZ_CLASSROOM_STATE_RELEASE_CLASSROOM_END");
    state(15, "BZ_CLASSROOM_STATE_RELEASE_AV_END");
}

void NimbraRoom::sendSignalMsg(const std::string& text)
{
    cJSON* root = cJSON_Parse(text.c_str());
    // Only the text "208" matches; a number 208 reads as empty and gets no answer.
    const bool ack = textOf(root, "msgid") == "208";
    cJSON_Delete(root);
    if (ack)
        signal(5, "BZDC_SERVER_ACK", R"({"msg":{"srcmsgid":"208","msgtype":"64"}})");
}

// The content is ignored; the call only serves as a moment for the scenario.
void NimbraRoom::sendUserEnv(const std::string&)
{
    moment("sendUserEnv");
}

void NimbraRoom::deviceCtrl(bool camera, const std::string& textIn)
{
    auto& cb = camera ? cameraCb : micCb;
    cJSON* root = cJSON_Parse(textIn.c_str());
    const std::string action = textOf(root, "action");
    const cJSON* status = cJSON_GetObjectItemCaseSensitive(root, "devicestatus");
    const bool open = cJSON_IsTrue(status);
    const std::string index = textOf(root, "deviceindex");
    const std::string streamId = textOf(root, "streamId");
    const cJSON* muteType = cJSON_GetObjectItemCaseSensitive(root, "muteType");
    const int mute = cJSON_IsNumber(muteType) ? muteType->valueint : 0;
    // The values above are copies, so freeing the tree here covers each return below.
    cJSON_Delete(root);
    moment(camera ? "cameraCtrl" : "micCtrl");
    // Whichever control asked, the camera list goes to cameraCb after 5 ms and the microphone list
    // to micCb after 10.
    if (action == "devicelist") {
        // Both lists leave through the camera answer; the microphone list through the microphone's too.
        text(5, cameraCb, answer("CAPTURE_DEVICE_LIST", deviceList(true)));
        text(10, micCb, answer("CAPTURE_DEVICE_LIST", deviceList(false)));
        return;
    }
    if (action == "remoteCtrl") {
        cJSON* data = cJSON_CreateObject();
        cJSON_AddNumberToObject(data, "error", 0);
        cJSON_AddStringToObject(data, "streamId", streamId.c_str());
        cJSON_AddNumberToObject(data, "muteType", mute);
        // Answers through the speaker slot, whether the camera or the microphone control was
        // called.
        text(5, speakerCb, answer("ON_REMOTE_CRTL", data));
        return;
    }
    // Other actions have had their moment and get no answer.
    if (action != "devicectrl")
        return;
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "deviceindex", index.c_str());
    const char* type;
    // The scripted failure applies to opening only; a close is still reported as closed.
    if (open && m_scenario.deviceOpenFail)
        type = camera ? "CAPTURE_CAMEAR_OPEN_ERROR" : "CAPTURE_MICPHONE_OPEN_ERROR";
    else if (open)
        type = camera ? "CAPTURE_CAMEAR_OPEN" : "CAPTURE_MICPHONE_OPEN";
    else
        type = camera ? "CAPTURE_CAMEAR_CLOSE" : "CAPTURE_MICPHONE_CLOSE";
    text(5, cb, answer(type, data));
}

// Lets other SDK code queue work on the room's scheduler, where destroyEngine() and a scripted
// exit drop it if it has not started.
void NimbraRoom::post(int delayMs, std::function<void()> task)
{
    m_scheduler.post(delayMs, std::move(task));
}

} // namespace nimbra
