// The client's emergency entry against the demo school's service.
#include "MvpTestEnv.h"

#include "ClassroomService.h"
#include "DemoChildren.h"
#include "EmergencyEntryService.h"

#include <httplib.h>

#include <QDateTime>

#include <mutex>
#include <thread>

#include "MVPClassWidget.h"
#include "SchedulePage.h"
#include "ThemeManager.h"
#include "Ui_SchedulePage.h"

#include <QTemporaryDir>

using namespace mvptest;

namespace {

// Runs the demo school's service on an HTTP server in a thread of its own, with the client's
// MvpEntry talking to it. A client test calls startSchool first, then sets the cookies and only
// then calls start(), because the start task takes the jar as it finds it.
class MvpDemoSchool : public MvpTest
{
protected:
    void startSchool(EmergencyEntryService::Settings settings)
    {
        m_service = std::make_unique<EmergencyEntryService>(DemoChildren::shared(), settings);
        m_service->registerOn(m_school);
        // The system picks a free port. Binding it before the thread starts makes the number known
        // here, where pointAt needs it.
        const int port = m_school.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        m_thread = std::thread([this] { m_school.listen_after_bind(); });
        pointAt("http://127.0.0.1:" + std::to_string(port));
    }
    void TearDown() override
    {
        // The order matters: the client stops first, while the school can still answer it. Then
        // stop() makes listen_after_bind return, which is what join() waits for. A std::thread
        // destroyed while still joinable would end the program, and a test that never started the
        // school has no thread to join.
        if (m_entry)
            m_entry->shutdown();
        m_school.stop();
        if (m_thread.joinable())
            m_thread.join();
        MvpTest::TearDown();
    }
    // The cookies the start page sets when it signs the child in.
    void signInAsTheStartPageDoes(const DemoChildren::Child& child)
    {
        setCookie("studentId", child.studentId);
        setCookie("userName", child.userName);
        // Only this value is put in double quotes; the routes tested below accept it bare in their
        // headers.
        setCookie("Authorization", '"' + child.authorization + '"');
        setCookie("parentId", child.parentId);
        setCookie("userToken", child.userToken);
    }

    // Members are destroyed in reverse order, so the service goes before the server that holds its
    // routes. TearDown has ended the server's thread by then.
    httplib::Server m_school;
    std::thread m_thread;
    std::unique_ptr<EmergencyEntryService> m_service;
};

} // namespace

TEST_F(MvpDemoSchool, TheSignedInChildSeesTheEntryAndTheClassesAroundNow)
{
    const DemoChildren::Child& child = DemoChildren::shared().first();
    startSchool(EmergencyEntryService::settingsFromEnvironment());
    clearJar();
    signInAsTheStartPageDoes(child);
    start();
    // The query id shows that the start task has taken the child over from the cookies. The
    // queries below wait for that.
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == QString::fromStdString(child.studentId); }));

    // The direct connections below run their lambdas in whichever thread emits, so this mutex
    // guards the four results they share with the test.
    std::mutex mutex;
    bool normal = false, listed = false, success = false;
    QList<MvpClassInfo> classes;
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpNormalEntry, m_entry.get(),
        [&](bool on) {
            std::lock_guard<std::mutex> lock(mutex);
            normal = on;
        },
        Qt::DirectConnection);
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpClassList, m_entry.get(),
        [&](bool ok, QList<MvpClassInfo> list) {
            std::lock_guard<std::mutex> lock(mutex);
            success = ok;
            classes = list;
            listed = true;
        },
        Qt::DirectConnection);
    ShutdownGuard guard { m_entry };
    m_entry->queryMvpEntry();
    m_entry->queryClassInfo();
    // The two answers may come in either order, so the wait ends only when both are in.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return normal && listed;
    }));
    EXPECT_FALSE(m_entry->urgentMode());
    EXPECT_EQ(m_entry->pollInterval(), 10);
    // Declared after the guard and so released before it: the mutex is free again when shutdown()
    // runs, and a lambda waiting for it cannot hold the shutdown up.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(success);
    ASSERT_EQ(classes.size(), 7); // three pages at three cards a page
    const QDateTime now = QDateTime::currentDateTime();
    int finished = 0, started = 0, coming = 0;
    for (const MvpClassInfo& c : classes) {
        EXPECT_EQ(c.studentId, QString::fromStdString(child.studentId));
        // secsTo is negative for a class that lies ahead, hence qAbs: a class may be up to five
        // hours before or after now.
        EXPECT_LE(qAbs(c.scheduledDateTime.secsTo(now)), 5 * 3600) << c.classId.toStdString();
        if (c.status == "FINISHED") {
            ++finished;
            EXPECT_LT(c.scheduledDateTime, now);
        } else if (c.status == "STARTED") {
            ++started;
            // The one class under way is the school's own-line class. It has to be open for entry
            // by now; its scheduled time may still be ahead.
            EXPECT_EQ(c.classId, QString::fromStdString(ClassroomService::ownLineClass().classId));
            EXPECT_LE(c.ableToEnterDt, now);
        } else {
            // Any other status counts as coming, so the class must then lie in the future.
            ++coming;
            EXPECT_GT(c.scheduledDateTime, now);
        }
    }
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(coming, 4);

    // The cards fetch every teacher's photo from the school.
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QString previousCache = cachePath;
    cachePath = cache.path();
    {
        // The inner block destroys the screen while cachePath still names the temporary folder;
        // the old path returns only afterwards.
        MVPClassWidget screen;
        screen.initEmergencyClassWidget(classes);
        EXPECT_TRUE(waitUntil([&] {
            for (SchedulePage* card : screen.cards())
                if (card->form()->teacherPhoto->photo().isNull())
                    return false;
            return true;
        }));
        for (const MvpClassInfo& c : classes)
            EXPECT_TRUE(c.teacherAvatar.endsWith(".png")) << c.teacherAvatar.toStdString();
    }
    cachePath = previousCache;
}

TEST_F(MvpDemoSchool, UrgentModeCarriesTheNote)
{
    EmergencyEntryService::Settings settings;
    settings.urgent = true;
    settings.note = "请从这里上课";
    // Differs from the interval of 10 in the test above, so the last check shows that the client
    // took the value from the service.
    settings.interval = 1;
    const DemoChildren::Child& child = DemoChildren::shared().first();
    startSchool(settings);
    clearJar();
    signInAsTheStartPageDoes(child);
    start();
    ASSERT_TRUE(waitUntil([&] { return !m_entry->GetQueryId().isEmpty(); }));
    m_entry->queryMvpEntry();
    ASSERT_TRUE(waitUntil([&] { return m_entry->urgentMode(); }));
    EXPECT_TRUE(m_entry->normalEntry());
    EXPECT_EQ(m_entry->getMVPNotice(), "请从这里上课");
    EXPECT_EQ(m_entry->pollInterval(), 1);
}

TEST_F(MvpDemoSchool, RoutesWantTheChildsThreeHeadersAndId)
{
    startSchool({});
    const DemoChildren::Child& child = DemoChildren::shared().first();
    // One more digit makes an id that is not the child's, so a valid authorization then asks for
    // someone else's classes.
    const std::string otherId = child.studentId + "0";
    const std::string route = EmergencyEntryService::routeOverride();
    // The first row is the complete request, and the others each spoil one part of it. An
    // authorization that is missing, unknown or not repeated in the second header gives 401. A
    // known child without the route header, or asking for another id, gives 403.
    const struct
    {
        std::string authorization, last, dtab, studentId;
        int status;
    } cases[] = {
        { child.authorization, child.authorization, route, child.studentId, 200 },
        { "", "", route, child.studentId, 401 },
        { "forged", "forged", route, child.studentId, 401 },
        { child.authorization, "", route, child.studentId, 401 },
        { child.authorization, child.authorization, "", child.studentId, 403 },
        { child.authorization, child.authorization, route, otherId, 403 },
    };
    // The requests bypass MvpEntry, so the test alone decides what these three headers hold.
    httplib::Client client(m_base);
    for (const char* path :
        { "/api/qosurgent/classroom/student/pcapp/status", "/api/qosclass/classinfo/student/pcapp" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path) + " " + std::to_string(c.status) + " " + c.authorization + "|" + c.last + "|"
                + c.studentId);
            httplib::Headers headers { { "Authorization", c.authorization }, { "Authorization-Last", c.last },
                { "l5d-ctx-dtab", c.dtab } };
            const auto res = client.Get((std::string(path) + "?studentId=" + c.studentId).c_str(), headers);
            // A null result means that no HTTP answer came, so it has to be ruled out before the
            // status is read.
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
        }
    }
}
