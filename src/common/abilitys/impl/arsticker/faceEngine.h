#pragma once
#include "IFaceCallback.h"
#include "face/FaceApi.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The shared face engine's entry for the page paths: the feature switches, the engine on demand, the switch
// requests and the texts of its events.
namespace arsticker {

struct FaceConfig
{
    std::atomic<bool> detect { false };
    std::atomic<bool> sticker { false };
    std::atomic<bool> gesture { false };
    std::atomic<bool> beauty { false };
    std::atomic<uint64_t> interval { 30 }; // face-count samples per report
};

extern FaceConfig g_config_;

void resetConfig();
void StopWorking();
bool IsWorking();

// The shared engine when it may be used and (create or it is initialised), else null. With create it starts the
// initialisation first (with callback as the event receiver) when the engine is not initialised yet.
IFaceEngine* getEngine(IFaceCallback* callback, bool create);
// Posts a switch request to the engine; nothing for a null engine.
void ConfigAction(IFaceEngine* engine, std::string action, std::string value);
// The engine is there, initialised and something is switched on.
bool FaceWorking(IFaceEngine* engine);

const char* mapGesture(int gesture); // "NULL" outside 0 to 14
std::string mapActionEvent(const std::string& action, bool ok);
std::string vec2String(const std::vector<int>& values); // "[1,1,0]"
std::string changeText(const std::string& oldValue, const std::string& newValue); // { "old": "1", "new": "2" }
std::string settingsText(const std::string& action); // {"action": "<action>"}
std::string getSettings(); // the vendor's init text naming the two model files

} // namespace arsticker
