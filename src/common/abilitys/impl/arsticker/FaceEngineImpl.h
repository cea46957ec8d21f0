#pragma once
#include "IFaceCallback.h"
#include "face/FaceApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelto {
class EventLoop;
}

namespace arsticker {

// The one process-wide face engine over the vendor library. Every vendor call and every event callback runs on
// its loop "face_loop"; frames are processed there too, while the caller waits a bounded time.
class FaceEngineImpl : public IFaceEngine
{
public:
    static FaceEngineImpl* shared();

    int init(const char* settings) override;
    int setStikerPath(const char* path) override;
    int changeSettings(const char* json) override;
    int handleImage(int width, int height, unsigned char* in, int inSize, unsigned char* out, int outSize,
        detect_info& info) override;
    int release() override;

    bool support() const { return support_; }
    bool inited() const { return inited_.load(std::memory_order_acquire); }
    void SetCallBack(IFaceCallback* callback);
    void ConfigAction(const std::string& action, const std::string& value);
    // Sends one event to the receiver, on the engine's loop.
    void CallBack(std::string event, int count, std::string data);
    void resetStatus();

    // The application bundle the vendor library and the models are found from (tests; empty: the running one).
    static void setWorkPath(const std::string& path);
    static std::string workPath();
    // Tests: the frame wait (polls of pollInterval), the 100 ms tick source, and a fresh engine.
    struct Timing
    {
        int framePolls = 5000;
        int releasePolls = 500;
        std::chrono::microseconds pollInterval { 1000 };
        std::function<uint64_t()> ticks; // empty: the wall clock in units of 100 ms
    };
    static void setTiming(const Timing& timing);
    void resetForTests();
    void waitIdleForTests();

private:
    struct FrameJob;
    struct Done;

    FaceEngineImpl();
    IFaceEngine* createEngine();
    void runFrame(const std::shared_ptr<FrameJob>& job);
    void finish(const std::shared_ptr<FrameJob>& job, int result, bool copyOut);
    // Runs the task on the engine loop and waits for it at most `limit`.
    void runOnLoop(std::function<void()> task, int mode, std::chrono::microseconds limit);
    uint64_t ticks() const;

    std::mutex lock_; // the completion marks of jobs
    std::condition_variable doneChanged_;
    // The last processed frame's face count and gesture: written on the engine loop, read by the frame calls.
    std::atomic<int> lastFaces_ { 0 };
    std::atomic<int> lastGesture_ { 0 };
    IFaceEngine* vendor_ = nullptr; // engine loop only; owned
    std::atomic<IFaceCallback*> callBack_ { nullptr };
    std::atomic<bool> inited_ { false };
    const bool support_ = true;
    std::atomic<bool> firstFrame_ { true };
    std::atomic<bool> firstDetect_ { false };

    // Frame calls on the SDK's threads of both page paths.
    std::atomic<int> failed_count_ { 0 };
    std::atomic<bool> reported_ { false };
    std::shared_ptr<FrameJob> spare_; // a finished job whose buffers the next frame reuses; under lock_

    // The frame task's marks, engine loop only, in units of 100 ms.
    std::vector<int> faces_vec_;
    uint64_t last_time_t_ = 0;
    uint64_t no_face_t_ = 0;
    uint64_t last_log_t_ = 0;
};

extern pelto::EventLoop* face_loop_;

} // namespace arsticker
