#pragma once
#include <map>
#include <string>

namespace nimbra {

// The scripted media of the simulated SDK: frames, sound files and their timing. Read from the file named by
// LUMO_NIMBRA_SCENARIO each time an engine is created, so one process can run several scenarios.
struct NimbraMediaScenario
{
    bool teacherMedia = true; // the teacher's video and sound while the teacher is in the room
    int videoIntervalMs = 66; // between two video frames (0: back to back)
    int audioIntervalMs = 20; // between two audio frames of 20 ms (0: back to back)
    int width = 640;
    int height = 360;
    bool staticPicture = false; // draw the picture once, not every frame
    bool uidMissing = false; // "videoUid": null, frames come without a user id
    std::string uid = "9001"; // the teacher's frames
    int videoFrames = 0; // the teacher sends at most this many video frames (0: no limit)
    // The first 16 bytes of a frame are two doubles: the CLOCK_MONOTONIC time of the callback in nanoseconds and the
    // frame's number (the stream ids stay the usual ones).
    bool stampFrames = false;
    int volume = 60;
    bool deviceOpenFail = false; // "deviceOpen": "fail", the camera never opens
    int effectMs = 1000; // duration of an effect file that is no WAV file
    int trackMs = 60000; // duration of a background track that is no WAV file
    int mixingProgressMs = 500; // between two "MIXING_PROGRESS" answers
    std::map<std::string, int> effectErrors; // file name -> error of its "PLAY_AUDIO_EFFECT"
    int faces = -1; // the own camera's face count (0 to 2; -1: the camera's cycle)
    int gesture = -1; // the own camera's hand sign (0 to 14; -1: the camera's cycle)

    static NimbraMediaScenario fromEnvironment();
    static NimbraMediaScenario fromText(const std::string& text);
};

} // namespace nimbra
