#pragma once

#include "arsticker/IFaceCallback.h"

// Face events to analytics ("ar_sticker"), at most once a minute per event name. Runs on the face engine's loop.
class ReportFaceData : public arsticker::IFaceCallback
{
public:
    void OnFaceCallback(const char* event, int count, const char* data) override;
};
