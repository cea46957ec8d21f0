#pragma once
#include <atomic>
#include <string>

namespace httplib {
class Server;
}

// The school's silent-detection settings: whether a student's devices are checked before a web class.
// GET /api/noncore/v1/student/<student>/class/<class>/silentDetectionInfo with an Authorization header.
class SilentDetectionService
{
public:
    explicit SilentDetectionService(bool show = true)
        : m_show(show)
    { }

    void setShow(bool show) { m_show = show; }
    void registerOn(httplib::Server& server);

    // The reply body for one student and class.
    std::string replyBody(const std::string& studentId, const std::string& classId) const;

private:
    std::atomic<bool> m_show;
};
