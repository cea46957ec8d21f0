#pragma once

#include "arsticker/IFaceCallback.h"

// Face events to the page's registered ability function as "arEngineEvent" messages.
class NotifyJsFaceData : public arsticker::IFaceCallback
{
public:
    void OnFaceCallback(const char* event, int count, const char* data) override;
};
