#pragma once
#include <string>

namespace httplib {
class Server;
}

// The school's homework for the demo: one archive holding "story.html", built at start and served at
// /homework/<md5>.zip, and /homework.js, with which the start page fetches it through __bridge.HomeWorkManager
// and shows the progress and then the local folder, in the page and in its title.
class HomeworkService
{
public:
    HomeworkService();

    const std::string& digest() const { return m_digest; }
    const std::string& archive() const { return m_archive; }
    std::string script() const;
    void registerOn(httplib::Server& server);

private:
    std::string m_archive;
    std::string m_digest;
};
