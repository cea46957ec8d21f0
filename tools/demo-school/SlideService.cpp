/*
 * Serves the lesson's slide pictures from disk and can delay a page until the teacher has reached
 * it. The handler reads the file first, then waits on the own line's path only, and sends the
 * bytes last.
 */
#include "SlideService.h"

#include "DemoJson.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#ifndef DEMO_SCHOOL_PICTURES_DIR
#define DEMO_SCHOOL_PICTURES_DIR "pictures"
#endif

// Call this before the server listens, as request threads read these members without a lock. An
// empty teacherPage turns holding off.
void SlideService::holdPagesAheadOf(std::function<int()> teacherPage, int releaseDelayMs, int maxHoldMs)
{
    m_teacherPage = std::move(teacherPage);
    m_releaseDelayMs = releaseDelayMs;
    m_maxHoldMs = maxHoldMs;
}

std::string SlideService::pageBytes(int page)
{
    if (page < 0 || page >= kPages)
        return std::string();
    std::ifstream file(
        std::string(DEMO_SCHOOL_PICTURES_DIR) + "/slides/slide-" + std::to_string(page) + ".jpg", std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()) : std::string();
}

// Blocks the request's thread, asking for the teacher's page every 20 ms. With a delay of 300 and
// a maximum of 5000, a turn after 1000 ms releases at about 1300, one after 4900 at 5000.
void SlideService::waitUntilShown(int page) const
{
    if (!m_teacherPage || m_teacherPage() >= page)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(m_maxHoldMs);
    while (Clock::now() < giveUp && m_teacherPage() < page)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Clock::time_point release = Clock::now() + std::chrono::milliseconds(m_releaseDelayMs);
    std::this_thread::sleep_until(release < giveUp ? release : giveUp);
}

void SlideService::registerOn(httplib::Server& server)
{
    server.Get(
        R"(/(slides_pic/)?demo-lesson/slide-(\d+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string digits = req.matches[2].str();
            // Only one digit is accepted, so "12" or "00" becomes -1 and gets the 404 without any
            // number conversion that could overflow.
            const int page = digits.size() == 1 ? digits[0] - '0' : -1;
            std::string bytes = pageBytes(page);
            if (bytes.empty()) {
                DemoJson::reply(res, 404, "no such page");
                return;
            }
            if (!req.matches[1].matched)
                waitUntilShown(page);
            res.set_content(std::move(bytes), "image/jpeg");
        });
}
