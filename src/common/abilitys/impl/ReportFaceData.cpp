/*
 * Passes an event's name joined with its data to util::sc, after a time check per name.
 */
#include "ReportFaceData.h"

#include "util/RenderUtil.h"

#include "Clock.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

void ReportFaceData::OnFaceCallback(const char* event, int, const char* data)
{
    // Touched on the face engine's loop only.
    static std::map<std::string, uint64_t> last_event_time;
    const std::string name = event ? event : "";
    const uint64_t now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(pelto::Clock::now().time_since_epoch()).count());
    // A name sent at second 100 is dropped through second 160 and passes again at 161; drops do
    // not move the stored time.
    auto it = last_event_time.find(name);
    if (it != last_event_time.end() && now - it->second <= 60)
        return;
    util::sc("ar_sticker", name + (data ? data : ""));
    last_event_time[name] = now;
}
