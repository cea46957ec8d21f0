#pragma once
#include <string>
#include <vector>

namespace orvale {

// One scripted callback: sent delayMs after the moment named by after.
struct SimMessage
{
    std::string after;
    int delayMs = 0;
    std::string callback; // "signal", "device", "core", "log" or "network"
    int error = 0;
    std::string text; // the whole JSON text handed to the callback
};

// The scripted behaviour of the simulated SDK, read from the JSON file named by LUMO_ORVALE_SCENARIO.
// Moments: "initCore", "startRoom", "enterRoom", "teacher", "firstFrame", "cameraOpen", "micOpen", "signal",
// "stopRoom", "destroyCore".
struct SimScenario
{
    bool initFail = false;
    int initDelayMs = 20;
    std::string roomResult = "success"; // "success", "selectServerFail" or "enterRoomFail"
    int roomDelayMs = 50;
    bool teacher = true;
    int teacherJoinMs = 100;
    int frameIntervalMs = 66;
    int audioIntervalMs = 200;
    int frameWidth = 320;
    int frameHeight = 240;
    long frameSize = -1; // size reported with each frame; -1 = width x height x 1.5
    bool stampFrames = false; // the first 16 bytes of frames and sound blocks: two doubles, the callback's
                              // CLOCK_MONOTONIC ns and the frame's (block's) number
    std::string frameSecond; // the frame's second text in place of the stream's user
    bool staticPicture = false; // the picture is drawn once per stream and then reused
    bool echoSignal = false;
    bool traceCalls = false; // every call reported as a log callback of type "SDK_TRACE"
    std::string traceFile; // when set, every call is also appended there as a line "call detail"
    bool deviceOpenFail = false;
    std::string crashAfter;
    int crashDelayMs = 0;
    std::string version = "5.2.0-sim";
    std::vector<SimMessage> messages;

    static SimScenario fromEnvironment();
    static SimScenario fromText(const std::string& text);
};

} // namespace orvale
