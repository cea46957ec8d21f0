#pragma once
#include <functional>
#include <string>

namespace httplib {
class Server;
}

// The slide host of the school's lesson "demo-lesson": its pages 0 to 3 (painted by tools/imagegen --slides) on the
// own line's path "/demo-lesson/slide-<n>.jpg" and the vendor line's "/slides_pic/demo-lesson/slide-<n>.jpg" (any
// query). With the teacher's page set, an own-line page ahead of the page the teacher shows is held until the
// teacher has shown it for releaseDelayMs (at most maxHoldMs in all), like a host that is slower than the lesson:
// the client then loads every page as the teacher turns to it.
class SlideService
{
public:
    static constexpr const char* kLesson = "demo-lesson";
    static constexpr int kPages = 4;

    // teacherPage(): the page of the lesson the teacher shows now, -1 for none.
    void holdPagesAheadOf(std::function<int()> teacherPage, int releaseDelayMs, int maxHoldMs);
    void registerOn(httplib::Server& server);

    // The picture of a page ("" for a page the lesson does not have).
    static std::string pageBytes(int page);

private:
    void waitUntilShown(int page) const;

    std::function<int()> m_teacherPage;
    int m_releaseDelayMs = 0;
    int m_maxHoldMs = 0;
};
