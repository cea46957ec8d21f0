// A classroom SDK framework for tests: every entry point of the C interface but "setCloudConfig". Each call is
// appended as a line "<name> <arguments>" to the file LUMO_TEST_FRAMEWORK_TRACE names.
#include "orvale/OrvaleApi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// C linkage keeps the plain names and default visibility exports them, so a loader can find each
// function by name with dlsym.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Opens, appends and closes on every call, so a line is in the file by the time the entry point
// returns and a test can read the trace while the host runs. Without the variable, or when the
// file can't be opened, the line is dropped silently.
void note(const std::string& line)
{
    const char* path = std::getenv("LUMO_TEST_FRAMEWORK_TRACE");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Building a std::string from a null pointer is undefined, so a null argument is traced as empty
// text.
std::string text(const char* t)
{
    return t ? t : "";
}

// UTF-8 of the wide text, so the trace shows exactly what arrived.
std::string utf8(const wchar_t* w)
{
    std::string out;
    // A null pointer ends the loop at once and gives empty text. On macOS wchar_t has 32 bits, so
    // each element is a whole code point and no surrogate pairs need joining.
    for (; w && *w; ++w) {
        const unsigned c = static_cast<unsigned>(*w);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes: U+4EBA splits into 4, 0x3A and 0x3A, giving E4 BA BA.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes, for code points above U+FFFF: U+1F600 gives F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string id(int coreId)
{
    return std::to_string(coreId);
}

} // namespace

TEST_EXPORT void initCore(int coreId, int type, const char* opt)
{
    note("initCore " + id(coreId) + " " + std::to_string(type) + " " + text(opt));
}
TEST_EXPORT void destroyCore(int coreId)
{
    note("destroyCore " + id(coreId));
}
TEST_EXPORT void startRoom(int coreId, const char* opt)
{
    note("startRoom " + id(coreId) + " " + text(opt));
}
TEST_EXPORT void stopRoom(int coreId)
{
    note("stopRoom " + id(coreId));
}
TEST_EXPORT void setLogLevel(int coreId, int level)
{
    note("setLogLevel " + id(coreId) + " " + std::to_string(level));
}
TEST_EXPORT void sendAudioData(int coreId, char*, unsigned size, int flag)
{
    // Only the size and flag are traced; the unnamed data pointer is never read.
    note("sendAudioData " + id(coreId) + " " + std::to_string(size) + " " + std::to_string(flag));
}
TEST_EXPORT void sendVideoData(int coreId, char*, unsigned size, unsigned width, unsigned height)
{
    // A 640 by 360 picture of 345600 bytes for core 1 is traced as "sendVideoData 1 345600
    // 640x360".
    note("sendVideoData " + id(coreId) + " " + std::to_string(size) + " " + std::to_string(width) + "x"
        + std::to_string(height));
}
TEST_EXPORT void setCameraCtrl(int coreId, const char* opt)
{
    note("setCameraCtrl " + id(coreId) + " " + text(opt));
}
TEST_EXPORT void setMicphoneCtrl(int coreId, const char* opt)
{
    note("setMicphoneCtrl " + id(coreId) + " " + text(opt));
}
TEST_EXPORT void setSpeakerCtrl(int coreId, const char* opt)
{
    note("setSpeakerCtrl " + id(coreId) + " " + text(opt));
}
TEST_EXPORT void sendSignalMessage(int coreId, const char* data)
{
    note("sendSignalMessage " + id(coreId) + " " + text(data));
}
TEST_EXPORT const char* getVersion(void)
{
    // A literal lives as long as the library, so the caller has nothing to free. This call and
    // isSupportFaceDetect leave no line in the trace.
    return "test";
}
TEST_EXPORT bool isSupportFaceDetect(void)
{
    return false;
}
TEST_EXPORT void setFaceConfig(const char* opt)
{
    note("setFaceConfig " + text(opt));
}
TEST_EXPORT void destroyAll(void)
{
    note("destroyAll");
}
TEST_EXPORT void setAppType(int type)
{
    note("setAppType " + std::to_string(type));
}
TEST_EXPORT void setDllLoadDir(const wchar_t* dir)
{
    note("setDllLoadDir " + utf8(dir));
}

// Defines one registration entry point. The callback parameter has no name and is dropped, so the
// framework never calls back; #name puts the function's own name in the trace, as in
// "registerLogCommonCallBack 1".
#define TEST_REGISTER(name, type)                                                                                      \
    TEST_EXPORT void name(int coreId, type)                                                                            \
    {                                                                                                                  \
        note(#name " " + id(coreId));                                                                                  \
    }
TEST_REGISTER(registerSignalCommonCallBack, OrvaleCommonCallBack)
TEST_REGISTER(registerNetworkCommonCallBack, OrvaleCommonCallBack)
TEST_REGISTER(registerLogCommonCallBack, OrvaleCommonCallBack)
TEST_REGISTER(registerCoreCommonCallBack, OrvaleCommonCallBack)
TEST_REGISTER(registerAudioDataCallBack, OrvaleAudioDataCallBack)
TEST_REGISTER(registerVideoDataCallBack, OrvaleVideoDataCallBack)
TEST_REGISTER(registerDeviceCommonCallBack, OrvaleCommonCallBack)
