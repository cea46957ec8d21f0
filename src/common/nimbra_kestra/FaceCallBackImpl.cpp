#include "FaceCallBackImpl.h"

#include "NimbraKestra.h"
#include "util/RenderUtil.h"

#include <cstdint>
#include <map>

FaceCallBackImpl face_callback_;

void FaceCallBackImpl::OnFaceCallback(const char* event, int count, const char* data)
{
    const std::string name = event ? event : "";
    const std::string text = data ? data : "";
    PostToRenderer([name, count, text] { RunUIThread(name, count, text); });

    // Each event kind reaches analytics at most once a minute; only the engine's loop gets here.
    static std::map<std::string, uint64_t> last_event_time;
    const uint64_t now = NimbraKestra::faceEventSeconds();
    const auto found = last_event_time.find(name);
    if (found != last_event_time.end() && now - found->second <= 60)
        return;
    util::sc(NimbraKestra::kEventId, name + text);
    last_event_time[name] = now;
}
