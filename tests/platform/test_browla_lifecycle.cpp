/*
 * Tests the framework's message loop, the values the application hands over, and the way a class
 * switch reaches the application. The loop tests guard each run with a Watchdog and use
 * localLoopStillRuns to see that a quit request leaves no trace on other event loops. The class
 * tests install a recording callback, call the C functions and compare the recorded arguments and
 * the captured log. The callbacks live on the test's stack, so each test sets the callback back to
 * null before its object goes away.
 */
#include <browla/BrowlaApi.h>
#include <browla/BrowlaState.h>
#include <browla/CCefManager.h>
#include <browla/IInterfaceCallback.h>

#include "CookieStore.h"
#include "NullInterfaceCallback.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Ends a loop that the code under test failed to end, so a fault fails the test instead of hanging it.
class Watchdog
{
public:
    Watchdog()
    {
        // The timer fires only while an event loop of this thread runs, so the watchdog is created
        // just before the loop it guards. It stops with the object and cannot reach a later loop.
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_fired = true;
            QCoreApplication::exit(1);
        });
        m_timer.start(3000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

// A local loop still runs after the framework's loop was asked to quit.
bool localLoopStillRuns()
{
    QEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.exit(0);
    });
    // Both parts are needed: exec can return without serving any event, and then the lambda has
    // not run.
    return loop.exec() == 0 && ran;
}

} // namespace

TEST(CCefManager, QuitBeforeRunReturnsAtOnce)
{
    CCefManager* cef = CCefManager::getInstance();
    EXPECT_TRUE(cef->initializeCef(0, nullptr));
    EXPECT_TRUE(cef->isInitialized());

    Watchdog watchdog;
    QElapsedTimer clock;
    clock.start();
    // The quit comes first and must be remembered. If it were lost, the run would last until the
    // watchdog ends it after 3 seconds, well over the limit of 1 second.
    cef->quitMessageLoop();
    cef->runMessageLoop();
    EXPECT_FALSE(watchdog.fired());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(localLoopStillRuns());

    cef->uninitializeCef();
    EXPECT_FALSE(cef->isInitialized());
}

TEST(CCefManager, QueuedQuitEndsRunEveryTime)
{
    CCefManager* cef = CCefManager::getInstance();
    // The second round shows that the first quit was used up: a leftover request would end the run
    // before the timer is served, and served would stay false.
    for (int round = 0; round < 2; ++round) {
        Watchdog watchdog;
        bool served = false;
        QTimer::singleShot(0, [&] {
            served = true; // Qt events are served inside the loop
            cef->quitMessageLoop();
        });
        cef->runMessageLoop();
        EXPECT_TRUE(served);
        EXPECT_FALSE(watchdog.fired()) << "round " << round;
    }
    EXPECT_TRUE(localLoopStillRuns());
}

TEST(CCefManager, QuitFromForeignThreadEndsRun)
{
    CCefManager* cef = CCefManager::getInstance();
    Watchdog watchdog;
    std::thread worker;
    // The thread is started from inside the running loop, so its quit request meets a loop that is
    // already waiting for events. It also means the worker exists and can be joined once the loop
    // has ended.
    QTimer::singleShot(0, [&] { worker = std::thread([cef] { cef->quitMessageLoop(); }); });
    cef->runMessageLoop();
    worker.join();
    EXPECT_FALSE(watchdog.fired());
}

namespace {

using NullCallback = NullInterfaceCallback;

} // namespace

TEST(BrowlaState, HandedOverValuesAreKept)
{
    Browla_InitPelto("BRENZO", 0);
    EXPECT_EQ(browla::companyName(), "BRENZO");
    Browla_EnableAR(false);
    Browla_EnableGPU(false);
    Browla_CacheNetworkSonor("qoe=1");
    EXPECT_FALSE(browla::ARenabled());
    EXPECT_FALSE(browla::GPUenabled());
    EXPECT_EQ(browla::networkSonorText(), "qoe=1");
    // Both switches are checked in both positions, so a getter that always gives its default
    // cannot pass.
    Browla_EnableAR(true);
    Browla_EnableGPU(true);
    // A null text clears the stored one; the earlier "qoe=1" must not remain.
    Browla_CacheNetworkSonor(nullptr);
    EXPECT_TRUE(browla::ARenabled());
    EXPECT_TRUE(browla::GPUenabled());
    EXPECT_EQ(browla::networkSonorText(), "");
    Browla_UnInstallCrashPad();

    NullCallback callback;
    browla::SetCallback(&callback);
    EXPECT_EQ(browla::GetCallback(), &callback);
    browla::SetCallback(nullptr);
    EXPECT_EQ(browla::GetCallback(), nullptr);
}

// Records the native class entries the framework hands to the application.
class EntryCallback : public NullCallback
{
public:
    // Copies the texts into strings, so the record does not depend on the caller's pointers after
    // the call. Every argument must be non-null.
    void EnterNAClass(const char* type, const char* classId, const char* studentId, const char* authorization,
        const char* parentId, const char* token) override
    {
        entries.push_back({ type, classId, studentId, authorization, parentId, token });
    }
    std::vector<std::vector<std::string>> entries;
};

TEST(BrowlaClassSwitch, EntersThroughTheCallbackWithoutLoggingTheSignIn)
{
    EntryCallback callback;
    browla::SetCallback(&callback);
    testing::internal::CaptureStderr();
    // The two calls order their arguments differently: here parent, token and authorization come
    // last, while the callback gets authorization, parent and token. The distinct values make a
    // swap visible in the comparison below.
    const int result = Browla_SwitchClassToNewLine("c42", "s7", "p9", "tok-SECRET", "auth-SECRET", 2);
    Browla_SwitchClassToFlash("c43");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(result, 0);
    ASSERT_EQ(callback.entries.size(), 1u);
    EXPECT_EQ(
        callback.entries[0], (std::vector<std::string> { "1v1", "c42", "s7", "auth-SECRET", "p9", "tok-SECRET" }));
    EXPECT_THAT(err, testing::HasSubstr("c42"));
    EXPECT_THAT(err, testing::HasSubstr("line=2"));
    EXPECT_THAT(err, testing::HasSubstr("c43"));
    // Both the token and the authorization contain this word, so one search covers the two.
    EXPECT_THAT(err, testing::Not(testing::HasSubstr("SECRET")));

    // No class, no sign-in or no application: refused, nothing entered.
    EXPECT_EQ(Browla_SwitchClassToNewLine("", "s7", "", "", "auth", 0), 0);
    // The authorization, the fifth argument, is what counts as the sign-in here; class and student
    // are given and the call is still refused.
    EXPECT_EQ(Browla_SwitchClassToNewLine("c42", "s7", "", "", "", 0), 0);
    EXPECT_EQ(Browla_SwitchClassToNewLine(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    browla::SetCallback(nullptr);
    EXPECT_EQ(Browla_SwitchClassToNewLine("c42", "s7", "", "", "auth", 0), 0);
    EXPECT_EQ(callback.entries.size(), 1u);
}

namespace {

// Records the web classes and new main pages the framework hands to the application.
class WebClassCallback : public NullCallback
{
public:
    void EnterWebClass(const char* url, const char* type, const char* classId, const char* studentId,
        const char* authorization, const char* parentId, const char* token) override
    {
        webClasses.push_back({ url, type, classId, studentId, authorization, parentId, token });
    }
    void OpenNewTab(const char* url) override { newTabs.push_back(url); }
    std::vector<std::vector<std::string>> webClasses;
    std::vector<std::string> newTabs;
};

} // namespace

// Compatible mode hands the class to the school's web classroom of that class, signed in as the browsers are; with
// no class or no web classroom configured the start page comes back, never an empty window.
TEST(BrowlaClassSwitch, CompatibleModeOpensTheWebClassroomOfThatClass)
{
    TempHome home; // the program's cookie jar lives below its Application Support
    browla::CookieStore::shared().set("http://school.test/", "studentId", "700001", 0);
    // The cookie's value is stored in quotes, and the callback is expected to get it without them.
    browla::CookieStore::shared().set("http://school.test/", "Authorization", "\"auth-SECRET\"", 0);
    browla::CookieStore::shared().set("http://school.test/", "parentId", "800001", 0);
    browla::CookieStore::shared().set("http://school.test/", "userToken", "tok-SECRET", 0);
    // The rows cover a plain address, a classId already in the query, which is replaced while x=1
    // stays, and an id that needs escaping: "a&b c" becomes "a%26b%20c". The last three have no
    // class, no address or an unusable address.
    const struct
    {
        const char* configured;
        const char* classId;
        const char* opened; // empty: the start page
    } cases[] = {
        { "http://school.test/webclass", "88", "http://school.test/webclass?classId=88" },
        { "http://school.test/room?x=1&classId=5", "88", "http://school.test/room?x=1&classId=88" },
        { "http://school.test/webclass", "a&b c", "http://school.test/webclass?classId=a%26b%20c" },
        { "http://school.test/webclass", "", "" },
        { "", "88", "" },
        { "not a url", "88", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.configured) + " | " + c.classId);
        // Set anew for each row, so the address has to be read at the time of the call and not
        // kept from an earlier one.
        qputenv("LUMO_WEB_CLASS_URL", c.configured);
        WebClassCallback callback;
        browla::SetCallback(&callback);
        testing::internal::CaptureStderr();
        Browla_SwitchClassToFlash(c.classId);
        const std::string err = testing::internal::GetCapturedStderr();
        // Done before the assertions, because a failed ASSERT leaves the test at once and the
        // callback would still point at an object that is gone.
        browla::SetCallback(nullptr);
        EXPECT_THAT(err, testing::Not(testing::HasSubstr("SECRET")));
        if (*c.opened) {
            ASSERT_EQ(callback.webClasses.size(), 1u);
            // The class id is escaped only inside the address; as an argument of its own it
            // arrives unchanged, "a&b c" in the third row.
            EXPECT_EQ(callback.webClasses[0],
                (std::vector<std::string> {
                    c.opened, "web", c.classId, "700001", "auth-SECRET", "800001", "tok-SECRET" }));
            EXPECT_TRUE(callback.newTabs.empty());
        } else {
            EXPECT_TRUE(callback.webClasses.empty());
            // The start page is asked for by opening a tab with an empty address.
            EXPECT_EQ(callback.newTabs, std::vector<std::string> { "" });
        }
    }
    // The environment and the shared cookie store belong to the whole process, so both are put
    // back for the tests that follow.
    qunsetenv("LUMO_WEB_CLASS_URL");
    browla::CookieStore::shared().clear("http://school.test/");
}
