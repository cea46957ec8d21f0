#pragma once
#include <string>

namespace browla {

// Appends whole lines to the analytics outbox (<cache folder>/analytics_outbox.jsonl). Safe from any thread
// and from several processes at once: each append opens the file with O_APPEND, holds an exclusive flock
// while it writes the line and closes it again, so lines never interleave and a cleared cache folder is
// simply made anew.
class OutboxWriter
{
public:
    static std::string outboxPath();
    // line must end with '\n'. Answers false when the line could not be written whole.
    static bool append(const std::string& line);
    static bool appendTo(const std::string& path, const std::string& line);
};

} // namespace browla
