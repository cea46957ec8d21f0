/*
 * Passes one face event synchronously, on the caller's thread, to a fixed pair of observers.
 */
#include "FaceCallbackManager.h"

#include "NotifyJsFaceData.h"
#include "ReportFaceData.h"

arsticker::IFaceCallback* FaceCallbackManager::Instance()
{
    // Never deleted, so the pointer given to the face engine stays valid until the process ends.
    static FaceCallbackManager* instance = new FaceCallbackManager;
    return instance;
}

FaceCallbackManager::FaceCallbackManager()
{
    observers_.AddObserver(std::make_shared<ReportFaceData>());
    observers_.AddObserver(std::make_shared<NotifyJsFaceData>());
}

void FaceCallbackManager::OnFaceCallback(const char* event, int count, const char* data)
{
    for (const std::shared_ptr<arsticker::IFaceCallback>& observer : observers_.observer_list_) {
        if (observer)
            observer->OnFaceCallback(event, count, data);
    }
}
