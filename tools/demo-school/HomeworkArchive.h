#pragma once

#include <string>
#include <vector>

// Zip archives of homework, written with minizip: the demo school's archive, and test archives of any shape.
class HomeworkArchive
{
public:
    struct Entry
    {
        std::string name;
        std::string data; // a link's target for a link entry
        unsigned mode = 0100644; // file type and permission bits as stored (Unix)
        unsigned long long zeros = 0; // zero bytes written after data, a MiB at a time
        bool wrongChecksum = false; // stored as is, with a checksum that does not match
    };

    // Writes the entries into a new archive at path; false when it cannot be written.
    static bool write(const std::string& path, const std::vector<Entry>& entries);
    // The demo homework: "story.html" and a picture folder, as archive bytes (empty on failure).
    static std::string demo();
};
