#pragma once
#include <string>
#include <vector>

namespace nimbra {

// One scripted callback, sent delayMs after the moment named by after.
struct NimbraMessage
{
    std::string after;
    int delayMs = 0;
    std::string callback; // "state", "signal", "appcmd", "camera", "mic", "speaker" or "log"
    std::string cmd; // the state text, or the command of the command callbacks
    int error = 0;
    std::string data; // JSON text (a non-string "data" is written as its JSON text)
    // "waited": sent from a thread of its own that the moment's call waits for (delayMs is not used), as an SDK
    // that reports from inside the call
    bool waited = false;
};

// The scripted behaviour of the simulated SDK, read from the JSON file named by LUMO_NIMBRA_SCENARIO.
// Moments: "createEngine", "initClassroom", "joined", "startClassroom", "entered", "teacher", "lessonEnd",
// "exitClassroom", "signal", "cameraCtrl", "micCtrl", "destroyEngine".
struct NimbraScenario
{
    int stepMs = 5; // between two join states
    int enterMs = 20; // from startClassroom to "ENTER_ROOM_SUCCESS"
    int teacherMs = 50; // from entering to the teacher's arrival
    int lessonMs = 100; // between two lesson messages
    std::string failState; // sent in place of the join's success state
    std::string enterState = "ENTER_ROOM_SUCCESS";
    bool teacher = true;
    bool exitState = true; // false: exitClassroom sends no exit states
    bool deviceOpenFail = false;
    std::vector<std::string> lesson
        = { "Hello! Today we count apples.", "How many apples are on the tree?", "Well done, see you next time." };
    std::vector<NimbraMessage> messages;

    static NimbraScenario fromEnvironment();
    static NimbraScenario fromText(const std::string& text);
};

} // namespace nimbra
