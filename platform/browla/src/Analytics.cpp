#include "browla/BrowlaApi.h"

#include "JsonText.h"
#include "OutboxWriter.h"

#include <chrono>
#include <string>
#include <unistd.h>

// Events go to the outbox file only. When LUMO_ANALYTICS_URL names a collector, posting the outbox in batches
// is the job of a separate sender; nothing here waits for the network.

namespace {

std::string lineHead(const char* kind)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return "{\"time\":" + std::to_string(ms) + ",\"pid\":" + std::to_string(static_cast<long long>(::getpid()))
        + ",\"kind\":\"" + kind + "\"";
}

} // namespace

void Browla_SC(const char* event, const char* message)
{
    std::string line = lineHead("qos");
    line += ",\"event\":" + browla::jsonString(event);
    line += ",\"message\":" + browla::jsonString(message);
    line += "}\n";
    browla::OutboxWriter::append(line);
}

void Browla_SC_KeyValues(const char** keys, const char** values, int count)
{
    const int n = count > 0 ? count : 0;
    std::string line = lineHead("map");
    line += ",\"fields\":{";
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            line += ',';
        line += browla::jsonString(keys ? keys[i] : nullptr);
        line += ':';
        line += browla::jsonString(values ? values[i] : nullptr);
    }
    line += "},\"count\":" + std::to_string(n) + "}\n";
    browla::OutboxWriter::append(line);
}
