// The exported C interface: each entry point forwards to the one simulated room.
#include "orvale/OrvaleApi.h"

#include "SimRoom.h"

#include <cstdint>
#include <string>

#ifndef ORVALE_VARIANT
// A build may define this itself, but it has to be a string literal: getVersion joins it to a
// neighbouring literal at compile time.
#define ORVALE_VARIANT "1v1"
#endif

// C linkage keeps the plain names for symbol lookup, and default visibility exports them even when
// the library is built with hidden symbols.
#define ORVALE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Null becomes an empty string, because building std::string from a null pointer is undefined; the
// room therefore can't tell null from empty.
std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

orvale::SimRoom& room()
{
    return orvale::SimRoom::instance();
}

} // namespace

ORVALE_EXPORT void initCore(int coreId, int type, const char* opt)
{
    room().initCore(coreId, type, textOf(opt));
}

ORVALE_EXPORT void destroyCore(int coreId)
{
    room().destroyCore(coreId);
}

ORVALE_EXPORT void startRoom(int coreId, const char* opt)
{
    room().startRoom(coreId, textOf(opt));
}

ORVALE_EXPORT void stopRoom(int coreId)
{
    room().stopRoom(coreId);
}

ORVALE_EXPORT void setLogLevel(int coreId, int level)
{
    room().trace("setLogLevel", std::to_string(level));
}

// FNV-1a over the bytes the caller handed in: the trace shows what arrived, and every byte is read.
static std::string digest(const char* data, unsigned size)
{
    uint32_t hash = 2166136261u;
    // Null data skips the loop whatever the size, so its digest equals that of an empty block: the
    // start value 2166136261.
    for (unsigned i = 0; data && i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return std::to_string(hash);
}

ORVALE_EXPORT void sendAudioData(int coreId, char* data, unsigned size, int flag)
{
    // Checked first so that an untraced call costs neither the string building nor digest's pass
    // over the whole buffer.
    if (room().tracing())
        room().trace("sendAudioData", std::to_string(coreId) + " " + std::to_string(size) + " " + digest(data, size));
}

ORVALE_EXPORT void sendVideoData(int coreId, char* data, unsigned size, unsigned width, unsigned height)
{
    if (room().tracing())
        room().trace("sendVideoData",
            std::to_string(coreId) + " " + std::to_string(size) + " " + std::to_string(width) + "x"
                + std::to_string(height) + " " + digest(data, size));
}

ORVALE_EXPORT void setCameraCtrl(int coreId, const char* opt)
{
    room().cameraCtrl(coreId, textOf(opt));
}

ORVALE_EXPORT void setMicphoneCtrl(int coreId, const char* opt)
{
    room().micphoneCtrl(coreId, textOf(opt));
}

ORVALE_EXPORT void setSpeakerCtrl(int coreId, const char* opt)
{
    room().speakerCtrl(coreId, textOf(opt));
}

ORVALE_EXPORT void sendSignalMessage(int coreId, const char* data)
{
    room().signalMessage(coreId, textOf(data));
}

ORVALE_EXPORT const char* getVersion(void)
{
    // Static so that the returned pointer outlives the call; the text is built on the first call
    // and reused afterwards.
    static const std::string version = std::string(room().version()) + " " ORVALE_VARIANT;
    return version.c_str();
}

ORVALE_EXPORT bool isSupportFaceDetect(void)
{
    return true;
}

ORVALE_EXPORT void setFaceConfig(const char* opt)
{
    room().trace("setFaceConfig", textOf(opt));
}

ORVALE_EXPORT void setCloudConfig(const char* key, const char* value)
{
    room().cloudConfig(textOf(key), textOf(value));
}

ORVALE_EXPORT void destroyAll(void)
{
    room().destroyAll();
}

ORVALE_EXPORT void setAppType(int type)
{
    room().trace("setAppType", std::to_string(type));
}

ORVALE_EXPORT void setDllLoadDir(const wchar_t* dir)
{
    std::string narrow;
    // A null directory is traced as empty text. Characters from 0x80 up become '?', so a name with
    // one accented letter keeps its length but loses that letter.
    for (const wchar_t* p = dir; p && *p; ++p)
        narrow += *p < 0x80 ? static_cast<char>(*p) : '?';
    room().trace("setDllLoadDir", narrow);
}

// The core id is not used: there is one slot per kind of callback, so a registration for another
// core replaces the earlier one. The slots are atomic, which lets this run while SDK threads read
// them, and null turns the callback off because the senders test for it.
ORVALE_EXPORT void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    room().callbacks().signal = cb;
}

ORVALE_EXPORT void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    room().callbacks().network = cb;
}

ORVALE_EXPORT void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    room().callbacks().log = cb;
}

ORVALE_EXPORT void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    room().callbacks().core = cb;
}

ORVALE_EXPORT void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb)
{
    room().callbacks().audio = cb;
}

ORVALE_EXPORT void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb)
{
    room().callbacks().video = cb;
}

ORVALE_EXPORT void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    room().callbacks().device = cb;
}
