#pragma once

#include "arsticker/IFaceCallback.h"

#include <string>

// The AI course's receiver of the face engine's events (on the engine's loop): face counts go to the page on the
// renderer thread, every event kind to analytics at most once a minute.
class FaceCallBackImpl : public arsticker::IFaceCallback
{
public:
    void OnFaceCallback(const char* event, int count, const char* data) override;
};

extern FaceCallBackImpl face_callback_;

// The renderer-thread half: face counts and samples to the page; other events are dropped.
void RunUIThread(std::string event, int count, std::string data);
