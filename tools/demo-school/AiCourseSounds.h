#pragma once
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The AI-course lesson's sounds (made by tools/sounds/make-aicourse-sounds) below /aicourse/sounds/<name>.wav:
// the welcome and "well done" groups and the background track.
class AiCourseSounds
{
public:
    explicit AiCourseSounds(std::string folder = {}); // the source tree's sounds/ when empty

    static const std::vector<std::string>& names();
    void registerOn(httplib::Server& server);

private:
    std::string m_folder;
};
