/*
 * Fetches lesson slides over HTTP and checks both their bytes and their timing. A page can be
 * asked for on two paths, one for each line; on the own line's path a page ahead of the teacher's
 * is held back until it has been shown for a while or the longest hold is over. A hold has to be
 * set before the server starts, and the held request runs on a second thread so that the test can
 * turn the page meanwhile.
 */
#include "SchoolServer.h"
#include "SlideService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

class SlideServiceTest : public ::testing::Test
{
protected:
    void start()
    {
        service.registerOn(school.server);
        port = school.listen();
        ASSERT_GT(port, 0);
    }
    // Makes a client for each call, so requests running at the same time share no connection.
    httplib::Result get(const std::string& path) const
    {
        httplib::Client client("127.0.0.1", port);
        return client.Get(path.c_str());
    }
    // The async policy forces a thread of its own; a deferred call would not send the request
    // until someone asked for the result. The path is captured by value because the caller's
    // string may be gone by then.
    std::future<httplib::Result> getLater(const std::string& path) const
    {
        return std::async(std::launch::async, [this, path] { return get(path); });
    }

    SlideService service;
    // Declared after the service so that it goes first, ending the server thread before the
    // service its routes use.
    SchoolServer school;
    int port = 0;
};

} // namespace

TEST_F(SlideServiceTest, ServesTheLessonsFourPagesOnBothLinesPaths)
{
    start();
    for (int page = 0; page < SlideService::kPages; ++page) {
        const std::string own = "/demo-lesson/slide-" + std::to_string(page) + ".jpg";
        const std::string vendor
            = "/slides_pic/demo-lesson/slide-" + std::to_string(page) + ".jpg?imageMogr2/quality/50";
        for (const std::string& path : { own, vendor }) {
            const auto res = get(path);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 200) << path;
            EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg") << path;
            EXPECT_EQ(res->body, SlideService::pageBytes(page)) << path;
            EXPECT_EQ(res->body.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG picture: " << path;
        }
    }
    EXPECT_NE(SlideService::pageBytes(0), SlideService::pageBytes(1)) << "every page is a picture of its own";
    // The number must be written just as the service writes it: "01" is refused although it would
    // parse as 1, and so are a negative page, a page past the last and another lesson.
    for (const char* path : { "/demo-lesson/slide-4.jpg", "/demo-lesson/slide-01.jpg", "/other/slide-0.jpg",
             "/slides_pic/other/slide-0.jpg", "/demo-lesson/slide--1.jpg", "/slides_pic/demo-lesson/slide-9.jpg" }) {
        const auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(SlideServiceTest, AnOwnLinePageAheadOfTheTeacherWaitsUntilShownButVendorPagesNever)
{
    // Atomic because the test thread writes it while the server's side reads it through the
    // callback.
    std::atomic<int> teacherPage { 0 };
    // 50 is how long in milliseconds a page must have been shown, 20000 the longest hold.
    service.holdPagesAheadOf([&teacherPage] { return teacherPage.load(); }, 50, 20000);
    start();
    const auto shown = get("/demo-lesson/slide-0.jpg");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200) << "the page shown comes at once";
    const auto vendor = get("/slides_pic/demo-lesson/slide-2.jpg");
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->status, 200) << "the vendor line's host has no lesson to wait for";

    auto ahead = getLater("/demo-lesson/slide-1.jpg");
    EXPECT_EQ(ahead.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "held";
    // Taken before the page is turned, so the time measured can't come out shorter than the delay
    // itself.
    const auto turned = std::chrono::steady_clock::now();
    teacherPage = 1;
    // Ten seconds is well under the 20 s hold, so an answer in that time is due to the turned page
    // and not to the hold running out.
    ASSERT_EQ(ahead.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_GE(std::chrono::steady_clock::now() - turned, std::chrono::milliseconds(50)) << "shown for the delay first";
    const auto page1 = ahead.get();
    ASSERT_TRUE(page1);
    EXPECT_EQ(page1->status, 200);
    EXPECT_EQ(page1->body, SlideService::pageBytes(1));
}

TEST_F(SlideServiceTest, AHeldPageComesAfterTheLongestHoldEvenIfNeverShown)
{
    // A teacher's page of -1 never reaches page 3, so only the 200 ms limit can release it.
    service.holdPagesAheadOf([] { return -1; }, 50, 200);
    start();
    const auto begun = std::chrono::steady_clock::now();
    const auto res = get("/demo-lesson/slide-3.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(200));
}
