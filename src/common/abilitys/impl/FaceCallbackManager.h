#pragma once

#include "arsticker/IFaceCallback.h"

#include "SharedObserverList.h"

#include <memory>

// The ability path's receiver of the face engine's events: hands each to analytics, then to the page. Created
// once; its list never changes afterwards.
class FaceCallbackManager : public arsticker::IFaceCallback
{
public:
    static arsticker::IFaceCallback* Instance();
    void OnFaceCallback(const char* event, int count, const char* data) override;

private:
    FaceCallbackManager();
    SharedObserverList<std::shared_ptr<arsticker::IFaceCallback>> observers_;
};
