#pragma once

namespace brenzo {

enum VideoRotation {
    kVideoRotation_0 = 0,
    kVideoRotation_90 = 90,
    kVideoRotation_180 = 180,
    kVideoRotation_270 = 270,
};

// Receives the device manager's data and notices, on the manager's own threads.
class IDeviceManagerCallback
{
public:
    // data, its size in bytes, samples per channel, channels, sample rate.
    virtual void onReceivedAudioRecordData(
        const unsigned char* data, unsigned int size, unsigned int samples, unsigned int channels, unsigned int rate)
        = 0;
    // camera name, Y, U and V planes, their strides, width, height, rotation.
    virtual void onReceivedVideoCaptureData(const char* camera, const unsigned char* y, const unsigned char* u,
        const unsigned char* v, unsigned int strideY, unsigned int strideU, unsigned int strideV, unsigned int width,
        unsigned int height, VideoRotation rotation)
        = 0;
    virtual void onError() = 0;
    virtual void onLogInfo(const char* text) = 0;

protected:
    virtual ~IDeviceManagerCallback() = default;
};

// Lists and opens the machine's microphones, cameras and speakers. Names are NUL-terminated UTF-8; name
// buffers hold 1024 bytes.
class IDeviceManager
{
public:
    static IDeviceManager* create();

    virtual bool init() = 0;
    virtual void uninit() = 0;
    virtual const char* version() const = 0;
    // Ends the object; it must not be touched afterwards.
    virtual void release() = 0;
    virtual void setCallback(IDeviceManagerCallback* callback) = 0;
    virtual bool startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual bool startPlayout() = 0;
    virtual void stopPlayout() = 0;
    virtual bool setPlayoutVolume(int volume) = 0;
    virtual bool openCamera(const char* name, int width, int height, int mode) = 0;
    virtual void closeCamera(const char* name) = 0;
    virtual int getRecordingDeviceCount() = 0;
    virtual void getRecordingDeviceName(int index, char* name) = 0;
    virtual bool setRecordingDevice(const char* name) = 0;
    virtual int getPlayoutDeviceCount() = 0;
    virtual void getPlayoutDeviceName(int index, char* name) = 0;
    virtual bool setPlayoutDevice(const char* name) = 0;
    virtual int getCameraCount() = 0;
    virtual void getCameraName(int index, char* name) = 0;

protected:
    virtual ~IDeviceManager() = default;
};

} // namespace brenzo
