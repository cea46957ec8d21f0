#pragma once
#include "GadrixScenario.h"
#include "gadrix/IDeviceManager.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gadrix {

// Delivers a device's data blocks on a thread of its own until stopped.
class DataFeed
{
public:
    ~DataFeed() { stop(); }
    void start(const SimDevice& device, std::function<void()> deliver);
    void stop();

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

// The synthetic device manager: devices and their behaviour come from the scenario read at init.
class SimDeviceManager : public brenzo::IDeviceManager
{
public:
    SimDeviceManager() = default;
    ~SimDeviceManager() override;

    bool init() override;
    void uninit() override;
    const char* version() const override { return "gadrix-sim 1.0"; }
    void release() override;
    void setCallback(brenzo::IDeviceManagerCallback* callback) override;
    bool startRecording() override;
    void stopRecording() override;
    bool startPlayout() override;
    void stopPlayout() override;
    bool setPlayoutVolume(int volume) override;
    bool openCamera(const char* name, int width, int height, int mode) override;
    void closeCamera(const char* name) override;
    int getRecordingDeviceCount() override;
    void getRecordingDeviceName(int index, char* name) override;
    bool setRecordingDevice(const char* name) override;
    int getPlayoutDeviceCount() override;
    void getPlayoutDeviceName(int index, char* name) override;
    bool setPlayoutDevice(const char* name) override;
    int getCameraCount() override;
    void getCameraName(int index, char* name) override;

private:
    void log(const std::string& text);
    void deliverAudio();
    void deliverVideo(const std::string& camera);

    GadrixScenario m_scenario;
    bool m_inited = false;
    std::mutex m_callbackLock; // held while a callback runs, so setCallback(nullptr) waits for it
    brenzo::IDeviceManagerCallback* m_callback = nullptr;
    int m_microphone = -1;
    int m_speaker = -1;
    bool m_playing = false;
    std::string m_camera;
    DataFeed m_audioFeed;
    DataFeed m_videoFeed;
};

} // namespace gadrix
