/*
 * Answers requests for the lesson's .wav files out of one folder, letting through just the names
 * of a fixed list and reading the file anew on each request, so a replaced file is served without
 * a restart.
 */
#include "AiCourseSounds.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

AiCourseSounds::AiCourseSounds(std::string folder)
    : m_folder(folder.empty() ? std::string(DEMO_SCHOOL_SOUNDS_DIR) : std::move(folder))
{ }

const std::vector<std::string>& AiCourseSounds::names()
{
    // Must cover the names that the lesson page asks for; a name missing here gets a 404 even if
    // its file exists.
    static const std::vector<std::string> list { "welcome-1", "welcome-2", "welcome-3", "welldone-1", "welldone-2",
        "background" };
    return list;
}

void AiCourseSounds::registerOn(httplib::Server& server)
{
    // Only the known names, so no request reaches outside the folder.
    server.Get(R"(/aicourse/sounds/([a-z0-9-]+)\.wav)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1].str();
        bool known = false;
        for (const std::string& n : names())
            known = known || n == name;
        // Binary mode keeps the samples unchanged on platforms where text mode translates line
        // ends.
        std::ifstream in(m_folder + "/" + name + ".wav", std::ios::binary);
        if (!known || !in) {
            res.status = 404;
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), "audio/wav");
    });
}
