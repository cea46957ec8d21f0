/*
 * Runs the vendor's face library on an event loop and gives frame callers a blocking call with a
 * time limit. Requests such as init, setStikerPath and ConfigAction post a task and return at
 * once; the outcome comes later as an event through CallBack. handleImage copies the frame into a
 * job, runFrame processes it on the loop, and finish hands the result back under lock_. The engine
 * must be initialised and a feature switched on in g_config_ before handleImage does any work.
 */
#include "FaceEngineImpl.h"

#include "AppInfoManager.h"
#include "EventLoop.h"
#include "faceEngine.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace arsticker {

// Null until the first shared() call. The instance methods use it unchecked because the
// constructor sets it.
pelto::EventLoop* face_loop_ = nullptr;

namespace {

const char kReportId[] = "FaceEnginePC";
// What a frame answers when its task did not finish in time.
constexpr int kTimedOut = -3;

void report(const std::string& text)
{
    util::sc(kReportId, text);
}

// The pattern must take exactly one int. A text longer than 127 characters is cut by snprintf.
std::string format(const char* pattern, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::mutex g_settingsMutex;
std::string g_workPath;
std::function<uint64_t()> g_ticks; // under g_settingsMutex
// Lets ticks() skip the mutex on each frame when no test has installed a tick source.
std::atomic<bool> g_hasTicks { false };
std::atomic<int> g_framePolls { 5000 };
std::atomic<int> g_releasePolls { 500 };
std::atomic<long long> g_pollUs { 1000 };

// The limit is the poll count times the poll interval: by default 5000 * 1000 us = 5 s for a frame
// and 500 * 1000 us = 0.5 s for a release.
std::chrono::microseconds waitOf(const std::atomic<int>& polls)
{
    return std::chrono::microseconds(g_pollUs.load() * polls.load());
}

} // namespace

// One frame: what the task needs of the call, owned jointly by the waiting call and the task.
struct FaceEngineImpl::FrameJob
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> in;
    int inSize = 0;
    std::vector<unsigned char> out;
    int outSize = 0;
    unsigned char* callerOut = nullptr; // written only while the caller waits (under lock_)
    int result = -1;
    bool done = false; // under lock_
    bool givenUp = false; // under lock_
};

// The done mark of the release task.
struct FaceEngineImpl::Done
{
    bool done = false;
};

FaceEngineImpl* FaceEngineImpl::shared()
{
    static FaceEngineImpl* engine = new FaceEngineImpl(); // kept to the end of the process
    return engine;
}

FaceEngineImpl::FaceEngineImpl()
{
    if (!face_loop_)
        face_loop_ = new pelto::EventLoop("face_loop", 1);
}

void FaceEngineImpl::setWorkPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_workPath = path;
}

// A path set by setWorkPath wins. The inner block ends the lock before AppInfoManager is asked, so
// that call runs without g_settingsMutex.
std::string FaceEngineImpl::workPath()
{
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (!g_workPath.empty())
            return g_workPath;
    }
    return AppInfoManager::GetInstance()->GetWorkPath();
}

void FaceEngineImpl::setTiming(const Timing& value)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_ticks = value.ticks;
    g_hasTicks = static_cast<bool>(value.ticks);
    g_framePolls = value.framePolls;
    g_releasePolls = value.releasePolls;
    g_pollUs = value.pollInterval.count();
}

// Wall-clock milliseconds divided by 100, so 10 ticks are one second. An installed source is
// called with g_settingsMutex held and must not call setTiming, setWorkPath or workPath, which
// take the same mutex.
uint64_t FaceEngineImpl::ticks() const
{
    if (g_hasTicks) {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (g_ticks)
            return g_ticks();
    }
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 100);
}

void FaceEngineImpl::SetCallBack(IFaceCallback* callback)
{
    callBack_.store(callback, std::memory_order_release);
}

// The strings are moved into the task because the sender's copies may be gone when it runs; the
// receiver gets pointers that last only for the call. The receiver is looked up when the task
// runs, not when it is posted, so events still queued at SetCallBack(nullptr) are dropped.
void FaceEngineImpl::CallBack(std::string event, int count, std::string data)
{
    face_loop_->Post(
        [this, event = std::move(event), count, data = std::move(data)] {
            if (IFaceCallback* cb = callBack_.load(std::memory_order_acquire))
                cb->OnFaceCallback(event.c_str(), count, data.c_str());
        },
        pelto::PARALLEL);
}

// Sets only the atomic flags, as it is called from outside the loop. The tick marks and samples
// belong to the loop, and runFrame clears them when it sees firstFrame_.
void FaceEngineImpl::resetStatus()
{
    firstFrame_ = true;
    firstDetect_ = false;
}

// Opens the library relative to workPath() and calls its exported factory. Returns null when the
// library or the symbol is not found; the caller then reports the failed initialisation.
IFaceEngine* FaceEngineImpl::createEngine()
{
    const std::string path = workPath() + "/../sensetime.framework/Versions/A/sensetime";
    void* library = ::dlopen(path.c_str(), RTLD_GLOBAL | RTLD_NOW);
    if (!library) {
        report("dlopen createStEngine nullptr");
        return nullptr;
    }
    errno = 0;
    auto factory = reinterpret_cast<CreateStEngineFn>(::dlsym(library, "createStEngine"));
    if (!factory) {
        const int error = errno;
        ::dlclose(library);
        report(format("FaceEngineImpl_dlsym failed %d", error));
        return nullptr;
    }
    // The library stays loaded for the rest of the process.
    return factory();
}

// Returns 0 in every case; success or failure is told by FACE_INIT_SUCCESS or FACE_INIT_FAIL. A
// call on an engine that is already initialised returns without sending an event.
int FaceEngineImpl::init(const char* settings)
{
    if (inited())
        return 0;
    resetStatus();
    report("init begin");
    face_loop_->Post(
        [this, settings = std::string(settings ? settings : "")] {
            // Checked again on the loop because a second init may have been queued before the
            // first one finished. It then reports success without initialising the vendor twice.
            if (vendor_ && inited()) {
                report("init engine exist");
                CallBack("FACE_INIT_SUCCESS", 0, "");
                return;
            }
            // A vendor object whose init failed is kept, so a later attempt initialises the same
            // object instead of loading another.
            if (!vendor_)
                vendor_ = createEngine();
            if (!vendor_) {
                report("createEngine nullptr");
                CallBack("FACE_INIT_FAIL", 0, "createEngine failed");
                return;
            }
            const int r = vendor_->init(settings.c_str());
            report("init result: " + std::to_string(r));
            inited_.store(r == 0, std::memory_order_release);
            if (r == 0)
                CallBack("FACE_INIT_SUCCESS", 0, "");
            else
                CallBack("FACE_INIT_FAIL", 0, "init error");
        },
        pelto::SEQUENTIAL);
    return 0;
}

// Applies one feature switch on the loop and records it in g_config_, which decides through
// IsWorking whether frames are processed. The outcome goes out as the action's success or failure
// event, with the vendor's code as data on failure. Without an initialised engine the request is
// only logged and no event follows.
void FaceEngineImpl::ConfigAction(const std::string& action, const std::string& value)
{
    face_loop_->Post(
        [this, action, value] {
            if (!inited() || !vendor_) {
                report("FaceEngine not inited -> ConfigAction");
                return;
            }
            // Stays -1 for an action that no branch knows; mapActionEvent then returns the action
            // name itself, and the event carries "-1".
            int r = -1;
            if (action == "sticker") {
                r = vendor_->setStikerPath(value.c_str());
                // An empty path means no sticker, so the switch goes off even when the vendor
                // accepts the call.
                g_config_.sticker = !value.empty() && r == 0;
            } else if (action == "face_detect_open") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                // The value is the number of samples per FACE_COUNT_DATA report, so "5" reports
                // after five samples. Text without a leading number gives 0, which makes each
                // sample a report of its own.
                g_config_.interval = static_cast<uint64_t>(std::strtoll(value.c_str(), nullptr, 10));
                g_config_.detect = r == 0;
            } else if (action == "face_detect_close") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                // The close actions clear their switch whatever the vendor answers, while the open
                // actions set it only on success.
                g_config_.detect = false;
            } else if (action == "beauty_set") {
                r = vendor_->changeSettings(value.c_str());
                g_config_.beauty = r == 0;
            } else if (action == "beauty_close") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                g_config_.beauty = false;
            } else if (action == "gesture_open") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                g_config_.gesture = r == 0;
            } else if (action == "gesture_close") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                g_config_.gesture = false;
            } else if (action == "reset_status") {
                r = vendor_->changeSettings(settingsText(action).c_str());
                StopWorking();
            }
            if (r == 0)
                CallBack(mapActionEvent(action, true), 0, "");
            else
                CallBack(mapActionEvent(action, false), 0, std::to_string(r));
        },
        pelto::PARALLEL);
}

// The returned 0 means the request was queued. Unlike the "sticker" branch of ConfigAction, this
// leaves g_config_ alone.
int FaceEngineImpl::setStikerPath(const char* path)
{
    const std::string file = path ? path : "";
    report("setStikerPath: " + file);
    face_loop_->Post(
        [this, file] {
            if (!vendor_ || !inited()) {
                CallBack("FACE_STICKER_FAIL", 0, "engine not init");
                return;
            }
            const int r = vendor_->setStikerPath(file.c_str());
            if (r == 0)
                CallBack("FACE_STICKER_SUCCESS", 0, "");
            else
                CallBack("FACE_STICKER_FAIL", 0, std::to_string(r));
        },
        pelto::SEQUENTIAL);
    return 0;
}

// Returns -2 for text that does not parse and -3 for JSON that is not a dictionary, in both cases
// without an event. Otherwise it returns 0 and the vendor gets the original text; the event
// carries callid as its count so the sender can match the answer.
int FaceEngineImpl::changeSettings(const char* json)
{
    const std::string text = json ? json : "";
    report("changeSettings : " + text);
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value)) {
        report("changeSettings parse json error: " + text);
        return -2;
    }
    CefRefPtr<CefDictionaryValue> dict = value->GetType() == VTYPE_DICTIONARY ? value->GetDictionary() : nullptr;
    if (!util::json::IsValid(dict)) {
        report("changeSettings json dic null");
        return -3;
    }
    const std::string action = util::json::GetDictValue<CefString>(dict, "action", CefString()).ToString();
    const int callid = util::json::GetDictValue<int>(dict, "callid", 0);
    face_loop_->Post(
        [this, text, action, callid] {
            if (!vendor_ || !inited()) {
                CallBack(mapActionEvent(action, false), callid, "engine not init");
                return;
            }
            const int r = vendor_->changeSettings(text.c_str());
            CallBack(mapActionEvent(action, r == 0), callid, r == 0 ? std::string() : std::to_string(r));
        },
        pelto::SEQUENTIAL);
    return 0;
}

int FaceEngineImpl::release()
{
    report("release");
    // The receiver is removed first, so events that are still queued no longer reach an object the
    // owner may be about to destroy.
    SetCallBack(nullptr);
    resetStatus();
    // The done mark is shared with the task, so a task that finishes after the wait still writes live memory.
    runOnLoop(
        [this] {
            if (vendor_)
                vendor_->release();
            vendor_ = nullptr;
        },
        pelto::SEQUENTIAL, waitOf(g_releasePolls));
    return 0;
}

// Returns the vendor's result, -1 when the frame is not accepted, -2 after too many time-outs, or
// kTimedOut. The early returns leave info and the output buffer untouched.
int FaceEngineImpl::handleImage(
    int width, int height, unsigned char* in, int inSize, unsigned char* out, int outSize, detect_info& info)
{
    if (!inited() || !IsWorking() || !support_)
        return -1;
    // Counts time-outs in a row, since a finished frame sets the counter to 0. After the 151st,
    // calls return at once instead of each blocking for the full wait; reported_ keeps the log to
    // one line.
    if (failed_count_.load() > 150) {
        if (!reported_.exchange(true))
            report("handleImage not return more then 100 times");
        return -2;
    }
    if (!in || !out || inSize < 0 || outSize < 0)
        return -1;

    std::shared_ptr<FrameJob> job;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The swap leaves spare_ empty, so two callers at the same time cannot get the same job;
        // the second one allocates its own.
        job.swap(spare_);
    }
    if (!job)
        job = std::make_shared<FrameJob>();
    job->width = width;
    job->height = height;
    // The input is copied because the task may run after this call has given up and the caller has
    // reused its buffer. A reused job keeps its capacity, which saves an allocation for frames of
    // equal size.
    job->in.assign(in, in + inSize);
    job->inSize = inSize;
    job->out.resize(static_cast<size_t>(outSize));
    job->outSize = outSize;
    job->callerOut = out;
    job->result = -1;
    job->done = false;
    job->givenUp = false;
    face_loop_->Post([this, job] { runFrame(job); }, pelto::SEQUENTIAL);

    // A time-out is told by the wait, not by the result: the vendor may answer any number.
    int result = kTimedOut;
    bool timedOut = false;
    {
        std::unique_lock<std::mutex> lock(lock_);
        // All jobs share doneChanged_, so the predicate looks at this job's own mark. It is
        // evaluated under lock_, so finish has either completed before the time-out is decided or
        // will find givenUp set.
        if (doneChanged_.wait_for(lock, waitOf(g_framePolls), [&] { return job->done; })) {
            result = job->result;
            job->callerOut = nullptr;
            spare_ = job; // the task has finished with it
        } else {
            // The late task keeps the job alive and never touches the caller's buffers.
            job->givenUp = true;
            job->callerOut = nullptr;
            timedOut = true;
        }
    }
    if (timedOut) {
        ++failed_count_;
    } else {
        // A finished frame clears the count even if the vendor returned an error, because only
        // missing answers count here.
        failed_count_ = 0;
        reported_ = false;
    }
    // These come from the last processed frame, so after a time-out they are the values of an
    // earlier one.
    info.face_count = lastFaces_.load();
    info.gesture = static_cast<gesture_type>(lastGesture_.load());
    return result;
}

void FaceEngineImpl::finish(const std::shared_ptr<FrameJob>& job, int result, bool copy)
{
    std::lock_guard<std::mutex> lock(lock_);
    job->result = result;
    // The copy is made under lock_, which the waiting call must take again before it can return,
    // so the caller's buffer cannot go away halfway. The sizes agree because out was resized to
    // outSize.
    if (copy && !job->givenUp && job->callerOut)
        std::memcpy(job->callerOut, job->out.data(), job->out.size());
    job->done = true;
    doneChanged_.notify_all();
}

void FaceEngineImpl::runFrame(const std::shared_ptr<FrameJob>& job)
{
    // Checked again because the features may have been switched off or the vendor released while
    // the frame was queued. The job must still be finished, or the caller would wait out its whole
    // limit.
    if (!vendor_ || !inited() || !IsWorking()) {
        finish(job, -1, false);
        return;
    }
    const uint64_t t = ticks();
    detect_info d;
    const int r
        = vendor_->handleImage(job->width, job->height, job->in.data(), job->inSize, job->out.data(), job->outSize, d);
    // With the marks at zero the wall-clock differences below are very large, so the first frame
    // is sampled at once and a failure or a missing face is logged without delay.
    if (firstFrame_.exchange(false)) {
        last_time_t_ = no_face_t_ = last_log_t_ = 0;
        faces_vec_.clear();
        report(format("FaceEngineImpl_handleImage_first_%d", r));
    }
    const int lastGesture = lastGesture_.load();
    // The count carries the new gesture number and the data both names: from 0 to 2 gives count 2
    // and { "old": "NULL", "new": "Hand_Scissor" }.
    if (d.gesture != lastGesture) {
        CallBack("GESTURE_CHANGE", d.gesture, changeText(mapGesture(lastGesture), mapGesture(d.gesture)));
        lastGesture_ = d.gesture;
    }
    const int lastFaces = lastFaces_.load();
    if (d.face_count != lastFaces) {
        CallBack(
            "FACE_COUNT_CHANGE", d.face_count, changeText(std::to_string(lastFaces), std::to_string(d.face_count)));
        lastFaces_ = d.face_count;
    }
    // 300 ticks are 30 s, so a vendor that fails on each frame does not fill the log.
    if (r != 0 && t - last_log_t_ > 300) {
        report(format("FaceEngineImpl_handleImage_fail_%d", r));
        last_log_t_ = t;
    }
    if (d.face_count != 0) {
        if (!firstDetect_.exchange(true))
            report("first_detect_senetime_" + std::to_string(t - no_face_t_));
        // Each frame with a face moves this mark, so the missing-face report needs more than 30 s
        // without one and then repeats at that distance.
        no_face_t_ = t;
    } else if (t - no_face_t_ > 300) {
        report("noface_detect_sensetime");
        no_face_t_ = t;
    }
    // Takes one sample at most each second, 10 ticks. With an interval of 3, samples of 1, 1 and 0
    // go out as "[1,1,0]" and collecting starts anew.
    if (g_config_.detect && t - last_time_t_ >= 10) {
        faces_vec_.push_back(lastFaces_.load());
        if (faces_vec_.size() >= g_config_.interval) {
            CallBack("FACE_COUNT_DATA", 0, vec2String(faces_vec_));
            faces_vec_.clear();
        }
        last_time_t_ = t;
    }
    // Comes last so that the woken caller finds lastFaces_ and lastGesture_ already updated by
    // this frame.
    finish(job, r, true);
}

// The task itself runs without lock_, which is taken only to set the mark. When the limit passes,
// the function returns without telling so, and the task still runs later.
void FaceEngineImpl::runOnLoop(std::function<void()> task, int mode, std::chrono::microseconds limit)
{
    auto done = std::make_shared<Done>();
    face_loop_->Post(
        [this, done, task = std::move(task)] {
            task();
            std::lock_guard<std::mutex> lock(lock_);
            done->done = true;
            doneChanged_.notify_all();
        },
        mode);
    std::unique_lock<std::mutex> lock(lock_);
    doneChanged_.wait_for(lock, limit, [&] { return done->done; });
}

void FaceEngineImpl::waitIdleForTests()
{
    // Twice through both queues: a task may post another one.
    for (int round = 0; round < 2; ++round) {
        runOnLoop([] {}, pelto::SEQUENTIAL, std::chrono::hours(1));
        runOnLoop([] {}, pelto::PARALLEL, std::chrono::hours(1));
    }
}

void FaceEngineImpl::resetForTests()
{
    // Frames that are still queued must finish before the vendor object is released. The fields
    // owned by the loop are then cleared in a loop task, not from the test's thread.
    waitIdleForTests();
    runOnLoop(
        [this] {
            if (vendor_)
                vendor_->release();
            vendor_ = nullptr;
            inited_ = false;
            lastFaces_ = 0;
            lastGesture_ = 0;
        },
        pelto::SEQUENTIAL, std::chrono::hours(1));
    {
        std::lock_guard<std::mutex> lock(lock_);
        spare_.reset();
    }
    SetCallBack(nullptr);
    resetStatus();
    failed_count_ = 0;
    reported_ = false;
    resetConfig();
}

} // namespace arsticker
