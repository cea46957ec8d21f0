// A native class from the main window to the room and back: the real classroom screen, the real brenzosdk over
// our simulated SDK, and the demo school's classroom service and signalling endpoint on 127.0.0.1.
#include "NativeClassFixture.h"

#include "ClassRoomClock.h"

#include <QDir>
#include <QPointer>
#include <QProcess>

#include <cstdlib>
#include <mutex>
#include <vector>

using NativeClassEndToEnd = NativeClassFixture;

TEST_F(NativeClassEndToEnd, OwnLineClassEntersWithCode100AndLeavesToTheMainView)
{
    window->resize(1280, 760);
    window->show();
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    EXPECT_TRUE(events("app_ui_enterRoomResult").contains("code:100"));
    EXPECT_EQ(endpoint.connectionCount(), 1);
    EXPECT_TRUE(window->classRoom()->isInClass());
    // In class for a moment: the picture for review under a real display.
    if (const char* shots = std::getenv("LUMO_SHOTS_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        waitUntil([] { return false; }, 2500);
        const QString path = QString::fromLocal8Bit(shots) + "/classroom_in_class.png";
        if (!std::getenv("DISPLAY") || QProcess::execute("import", { "-window", "root", path }) != 0)
            window->grab().save(path);
    }
    leave();
    EXPECT_TRUE(waitUntil([this] { return endpoint.connectionCount() == 0; }));
}

TEST_F(NativeClassEndToEnd, VendorLineClassEntersWithCode0)
{
    ASSERT_TRUE(enter("dby", ClassroomService::vendorLineClass()));
    EXPECT_TRUE(events("app_ui_enterRoomResult").contains("code:0"));
    EXPECT_EQ(endpoint.connectionCount(), 0);
    leave();
}

// The class-events service records the ids of every query; the poll runs every 150 ms.
class RefreshedNativeClass : public NativeClassFixture
{
protected:
    void moreRoutes() override
    {
        school.Get(R"(/class/([^/]+)/native/student/([^/]+)/events)",
            [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard<std::mutex> lock(mutex);
                queries.push_back({ req.get_param_value("classId"), req.get_param_value("studentId") });
                res.set_content("{}", "application/json");
            });
    }
    void SetUp() override
    {
        NativeClassFixture::SetUp();
        pollTheSchool();
        ClassRoomClock::setForTests(nullptr, 0.05);
    }
    void TearDown() override
    {
        ClassRoomClock::reset();
        NativeClassFixture::TearDown();
    }
    size_t queryCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queries.size();
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> queries;
};

TEST_F(RefreshedNativeClass, RequestsAfterTheReEntryCarryTheClassAndStudentIds)
{
    window->setRefreshWaitMs(100);
    const ClassroomService::DemoClass& demoClass = ClassroomService::ownLineClass();
    ASSERT_TRUE(enter("1v1", demoClass));
    ASSERT_TRUE(waitUntil([this] { return queryCount() > 0; }, 10000));
    QPointer<ClassRoom> first = window->classRoom();
    first->form()->pushButtonRefresh->click();
    // The old screen is gone and the new one is in class.
    ASSERT_TRUE(
        waitUntil([&] { return first.isNull() && window->classRoom() && window->classRoom()->isInClass(); }, 20000));
    const size_t before = queryCount();
    ASSERT_TRUE(waitUntil([&] { return queryCount() >= before + 3; }, 10000));
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = before; i < queries.size(); ++i) {
        EXPECT_EQ(queries[i].first, demoClass.classId) << i;
        EXPECT_EQ(queries[i].second, children.first().studentId) << i;
    }
}
