#pragma once
#include "DemoChildren.h"

#include <atomic>
#include <string>

namespace httplib {
class Server;
}

// The school's AI practice page ("/aicourse/practice/"): a web classroom page on NaBridge.Corvel. It registers its
// answer function, shows the client's version from "getNativeEnv", downloads its sticker and a sound ("downLoad",
// progress in its title), creates the engine and enters a room of the real-time SDK with a fresh token, plays the
// sound through "speakerCtrl", opens the camera, switches face detection and the sticker with "arEngineCtrl" and
// counts (and draws) the camera's frames. State shows in the page and its title.
class AiPracticePage
{
public:
    explicit AiPracticePage(const DemoChildren& children);

    void registerOn(httplib::Server& server);
    // The page with its room information; every call makes a new room and token.
    std::string html();

private:
    const DemoChildren& m_children;
    std::atomic<int> m_rooms { 0 };
};
