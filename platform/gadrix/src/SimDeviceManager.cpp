/*
 * Plays the part of a machine's microphones, cameras and speakers. init loads the scenario, the
 * set calls turn a device name into an index, and the start calls need that index; a camera is
 * opened directly by name. Audio and video each have a feed thread that hands blocks to the
 * callback under the callback lock. uninit stops both feeds and forgets the choices, and the
 * destructor goes through it, so no feed thread outlives the object.
 */
#include "SimDeviceManager.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace gadrix {

namespace {

// Callers must pass name buffers of at least this size; strncpy pads short names with zeros almost
// to the end.
constexpr std::size_t kNameBuffer = 1024;

void copyName(const std::vector<SimDevice>& devices, int index, char* name)
{
    if (!name)
        return;
    // Written before the index check, so a bad index gives an empty name instead of leaving the
    // buffer as it was.
    name[0] = '\0';
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return;
    std::strncpy(name, devices[index].name.c_str(), kNameBuffer - 1);
    // strncpy adds no terminator when the name fills the space; a 2000-byte name is cut to 1023
    // bytes.
    name[kNameBuffer - 1] = '\0';
}

int find(const std::vector<SimDevice>& devices, const char* name)
{
    // A null name ends the loop at once and gives -1. Of several devices with the same name only
    // the first can be reached.
    for (std::size_t i = 0; name && i < devices.size(); ++i) {
        if (devices[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void DataFeed::start(const SimDevice& device, std::function<void()> deliver)
{
    // The old thread must be joined first: assigning to a running std::thread would end the
    // process. It also means m_stop can be reset below without the lock.
    stop();
    // A silent device still counts as started; it just gets no thread.
    if (device.dataAfterMs < 0 || device.dataCount <= 0)
        return;
    m_stop = false;
    // The device is copied into the thread, which therefore does not depend on the scenario's
    // lists. With the defaults 50, 3 and 20, blocks come after about 50, 70 and 90 ms.
    m_thread = std::thread([this, device, deliver] {
        std::unique_lock<std::mutex> lock(m_lock);
        int wait = device.dataAfterMs;
        for (int i = 0; i < device.dataCount; ++i) {
            // True means stop was asked for, even before the wait began; a timeout gives false and
            // the block is delivered.
            if (m_wake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return m_stop; }))
                return;
            // Released during the delivery so that stop can set its flag while a callback is
            // running.
            lock.unlock();
            deliver();
            lock.lock();
            wait = device.dataIntervalMs;
        }
    });
}

void DataFeed::stop()
{
    {
        // Set under the lock the thread waits with, so the wake-up cannot slip in between its
        // check and its sleep.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Once this returns no delivery is running. A thread that has already finished still needs the
    // join.
    if (m_thread.joinable())
        m_thread.join();
}

SimDeviceManager::~SimDeviceManager()
{
    uninit();
}

void SimDeviceManager::log(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_callback)
        m_callback->onLogInfo(text.c_str());
}

bool SimDeviceManager::init()
{
    m_scenario = GadrixScenario::load();
    // An unreadable scenario and a scripted failure look the same to the caller.
    m_inited = m_scenario.valid && m_scenario.init;
    log(m_inited ? "gadrix init" : "gadrix init failed");
    return m_inited;
}

void SimDeviceManager::uninit()
{
    // The feeds go first, so no block is delivered while the state below is being cleared.
    m_audioFeed.stop();
    m_videoFeed.stop();
    m_microphone = m_speaker = -1;
    m_playing = false;
    m_camera.clear();
    m_inited = false;
}

void SimDeviceManager::release()
{
    delete this;
}

void SimDeviceManager::setCallback(brenzo::IDeviceManagerCallback* callback)
{
    // Deliveries hold this lock during the call, so on return the previous callback is no longer
    // in use. A callback must not call this itself.
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_callback = callback;
}

void SimDeviceManager::deliverAudio()
{
    // 160 mono samples of two bytes each, which is 10 ms at 16000 Hz.
    static const unsigned char silence[320] = {};
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_callback)
        m_callback->onReceivedAudioRecordData(silence, sizeof(silence), 160, 1, 16000);
}

void SimDeviceManager::deliverVideo(const std::string& camera)
{
    // One zeroed buffer serves all three planes: Y reads 76800 bytes, U and V 160 * 120 = 19200
    // each. The size asked for in openCamera does not change this.
    static const unsigned char plane[320 * 240] = {};
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_callback)
        m_callback->onReceivedVideoCaptureData(
            camera.c_str(), plane, plane, plane, 320, 160, 160, 320, 240, brenzo::kVideoRotation_0);
}

bool SimDeviceManager::startRecording()
{
    // The sign test has to come before the lookup, since -1 means no microphone was chosen.
    if (!m_inited || m_microphone < 0 || !m_scenario.microphones[m_microphone].open)
        return false;
    m_audioFeed.start(m_scenario.microphones[m_microphone], [this] { deliverAudio(); });
    return true;
}

void SimDeviceManager::stopRecording()
{
    m_audioFeed.stop();
}

bool SimDeviceManager::startPlayout()
{
    // A failed start also clears the playing state left by an earlier one.
    m_playing = m_inited && m_speaker >= 0 && m_scenario.speakers[m_speaker].open;
    return m_playing;
}

void SimDeviceManager::stopPlayout()
{
    m_playing = false;
}

bool SimDeviceManager::setPlayoutVolume(int volume)
{
    return m_playing && volume >= 0 && volume <= 100;
}

bool SimDeviceManager::openCamera(const char* name, int width, int height, int)
{
    const int index = find(m_scenario.cameras, name);
    if (!m_inited || index < 0 || width <= 0 || height <= 0 || !m_scenario.cameras[index].open)
        return false;
    m_camera = m_scenario.cameras[index].name;
    // The thread gets its own copy of the name, because closeCamera and uninit change m_camera.
    // There is one video feed, so opening a second camera replaces the first.
    const std::string camera = m_camera;
    m_videoFeed.start(m_scenario.cameras[index], [this, camera] { deliverVideo(camera); });
    return true;
}

void SimDeviceManager::closeCamera(const char* name)
{
    // A name other than the open camera's is ignored.
    if (name && m_camera == name) {
        m_videoFeed.stop();
        m_camera.clear();
    }
}

int SimDeviceManager::getRecordingDeviceCount()
{
    return m_inited ? static_cast<int>(m_scenario.microphones.size()) : 0;
}

void SimDeviceManager::getRecordingDeviceName(int index, char* name)
{
    // Without a successful init the index becomes -1 and the caller gets an empty name.
    copyName(m_scenario.microphones, m_inited ? index : -1, name);
}

bool SimDeviceManager::setRecordingDevice(const char* name)
{
    const int index = find(m_scenario.microphones, name);
    // A refused choice keeps the microphone chosen before.
    if (!m_inited || index < 0 || !m_scenario.microphones[index].select)
        return false;
    m_microphone = index;
    return true;
}

int SimDeviceManager::getPlayoutDeviceCount()
{
    return m_inited ? static_cast<int>(m_scenario.speakers.size()) : 0;
}

void SimDeviceManager::getPlayoutDeviceName(int index, char* name)
{
    copyName(m_scenario.speakers, m_inited ? index : -1, name);
}

bool SimDeviceManager::setPlayoutDevice(const char* name)
{
    const int index = find(m_scenario.speakers, name);
    if (!m_inited || index < 0 || !m_scenario.speakers[index].select)
        return false;
    m_speaker = index;
    return true;
}

int SimDeviceManager::getCameraCount()
{
    return m_inited ? static_cast<int>(m_scenario.cameras.size()) : 0;
}

void SimDeviceManager::getCameraName(int index, char* name)
{
    copyName(m_scenario.cameras, m_inited ? index : -1, name);
}

} // namespace gadrix

brenzo::IDeviceManager* brenzo::IDeviceManager::create()
{
    // The caller owns the object and ends it with release, as the interface's destructor is
    // protected.
    return new gadrix::SimDeviceManager();
}
