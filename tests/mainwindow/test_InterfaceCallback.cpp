#include "AppGlobals.h"
#include "BrowlaTestSupport.h"
#include "CInterfaceCallbackImpl.h"
#include "CLocalConfig.h"
#include "MvpEntry.h"
#include "Util.h"

#include "../support/AnalyticsOutbox.h"
#include "../support/TempHome.h"

#include <MemoryKeychain.h>
#include <browla/IInterfaceCallback.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <thread>

namespace {

struct Received
{
    QString name;
    QStringList args;
    bool onGuiThread = false;
};

class InterfaceCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window is also the context object of the connections, so Qt runs this recorder in
        // the window's thread even when the signal is emitted from another one. The list therefore
        // needs no lock.
        const auto record = [this](const QString& name, QStringList args) {
            received.push_back({ name, args, QThread::currentThread() == qApp->thread() });
        };
        QObject::connect(&window, &StandInMainWindow::signal_ShowWebClassUI, &window,
            [record](QString a, QString b, QString c, QString d, QString e, QString f, QString g) {
                record("web", { a, b, c, d, e, f, g });
            });
        QObject::connect(&window, &StandInMainWindow::signal_ShowNAClassUI, &window,
            [record](QString a, QString b, QString c, QString d, QString e, QString f) {
                record("na", { a, b, c, d, e, f });
            });
        QObject::connect(&window, &StandInMainWindow::signal_browserOnNewTab, &window,
            [record](QString url) { record("tab", { url }); });
        QObject::connect(&window, &StandInMainWindow::signal_exitClass, &window, [record] { record("exit", {}); });
    }
    // The pointer is global but the window is a member of the fixture, so it must be cleared
    // before the window is destroyed.
    void TearDown() override { Util_SetMainWindow(nullptr); }

    void callFromThread(const std::function<void()>& fn)
    {
        // The join blocks the GUI thread, so a callback that waited for that thread would hang
        // here. Signals queued meanwhile are delivered later, which is why callers wait for them
        // afterwards.
        std::thread t(fn);
        t.join();
    }

    StandInMainWindow window;
    CInterfaceCallbackImpl callback;
    std::vector<Received> received;
};

TEST_F(InterfaceCallbackTest, OperationsFromAThreadReachTheMainWindowOnTheGuiThread)
{
    Util_SetMainWindow(&window);
    // Null arguments must arrive as empty strings in their own places: the fourth and sixth values
    // of the web entry are null here and "" in the expected list.
    callFromThread([this] {
        callback.EnterWebClass("http://x/1", "t", "c", nullptr, "auth", nullptr, "tok");
        callback.EnterNAClass(nullptr, "c2", "s2", nullptr, "p2", nullptr);
        callback.OpenNewTab(nullptr);
        callback.ExitClass();
    });
    // The size is asserted before the list is indexed, and the indexes below rely on arrival in
    // call order.
    ASSERT_TRUE(waitUntil([this] { return received.size() == 4; }, 3000));
    for (const Received& r : received)
        EXPECT_TRUE(r.onGuiThread) << r.name.toStdString();
    EXPECT_EQ(received[0].name, "web");
    EXPECT_EQ(received[0].args, QStringList({ "http://x/1", "t", "c", "", "auth", "", "tok" }));
    EXPECT_EQ(received[1].args, QStringList({ "", "c2", "s2", "", "p2", "" }));
    EXPECT_EQ(received[2].args, QStringList({ "" }));
    EXPECT_EQ(received[3].name, "exit");
}

TEST_F(InterfaceCallbackTest, ClassEntriesReportTheUrlButNeverTheSignInValues)
{
    TempHome home;
    Util_SetMainWindow(&window);
    callback.EnterWebClass("http://x/web", "t", "c", "s", "secret-auth", "p", "secret-token");
    callback.EnterNAClass("t", "c", "s", "secret-auth", "p", "secret-token");
    callback.OpenNewTab("http://x/tab");
    callback.ExitClass();
    const auto messageOf = [](const QString& id) {
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == id)
                return e.message;
        // The marker tells a missing event from one with an empty message, which is what the
        // native class entry is expected to report.
        return QStringLiteral("<none>");
    };
    // The new-tab event belongs to the latest of the three calls checked here, so its arrival is
    // awaited before the other messages are read.
    ASSERT_TRUE(waitUntil([&] { return messageOf("app_onNewTab") != "<none>"; }, 3000));
    EXPECT_EQ(messageOf("app_ui_to_enter_web_class"), "url=http://x/web");
    EXPECT_EQ(messageOf("app_ui_to_enter_na_class"), "");
    EXPECT_EQ(messageOf("app_onNewTab"), "http://x/tab");
    // Both sign-in values contain "secret", so one search over all events finds either of them.
    for (const OutboxEvent& e : readAnalyticsOutbox())
        EXPECT_FALSE(e.message.contains("secret")) << e.event.toStdString();
}

TEST_F(InterfaceCallbackTest, EmergencyEntryReachesTheMainWindowWithTheChildsSignIn)
{
    TempHome home;
    // The shared keychain is replaced for the whole process; the previous one is kept so that it
    // can be restored at the end.
    auto previous = macos::Keychain::setShared(std::make_shared<macos::MemoryKeychain>());
    QVariantMap child { { "studentId", "s7" }, { "userName", "Mia" }, { "Authorization", "auth-7" },
        { "parentId", "p7" }, { "userToken", "tok-7" }, { "cacheString", "[]" }, { "cacheUrl", "http://127.0.0.1/" } };
    CLocalConfig::ShareInstance()->saveKeyQVariant("login-students", QVariantList { child });
    Util_SetMainWindow(&window);
    browla::SetCallback(&callback);
    MvpEntry entry;
    entry.SetQueryId("s7");
    // The sign-in values come from the stored student whose studentId equals the query id "s7";
    // the test itself passes in only the class number "88".
    EXPECT_EQ(entry.enterClassRoom("88"), 0);
    ASSERT_TRUE(waitUntil([this] { return received.size() == 1; }, 3000));
    EXPECT_EQ(received[0].name, "na");
    EXPECT_EQ(received[0].args, QStringList({ "1v1", "88", "s7", "auth-7", "p7", "tok-7" }));
    // The registered callback is a member of the fixture, so it must be withdrawn before the test
    // ends.
    browla::SetCallback(nullptr);
    CLocalConfig::PureInstance();
    macos::Keychain::setShared(previous);
}

TEST_F(InterfaceCallbackTest, NothingIsEmittedBeforeTheMainWindowExists)
{
    Util_SetMainWindow(nullptr);
    callFromThread([this] {
        callback.EnterWebClass("u", "t", "c", "s", "a", "p", "k");
        callback.EnterNAClass("t", "c", "s", "a", "p", "k");
        callback.OpenNewTab("u");
        callback.ExitClass();
    });
    // A signal queued by the thread would show up only once events are processed; without this
    // step the empty list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

TEST_F(InterfaceCallbackTest, EffectsOnceOffStayOffAndSliceCheckIsStoredAsGiven)
{
    const bool before = g_enableQMLEffects.load();
    // Starting from true ensures that the final false comes from the first call, which the second
    // call must not undo.
    g_enableQMLEffects.store(true);
    callback.EnableQMLEffects(false);
    callback.EnableQMLEffects(true);
    EXPECT_FALSE(g_enableQMLEffects.load());
    g_enableQMLEffects.store(before);

    browla::SliceCheckConfig config;
    config.enable = true;
    config.timeout = -5;
    // Neither the negative timeout nor the zero is clamped or replaced by a default. The second
    // call then shows that, unlike the effects switch, this setting can change both ways.
    callback.SetSliceCheckConfig(config, 0);
    EXPECT_TRUE(g_enableSliceCheck.load().enable);
    EXPECT_EQ(g_enableSliceCheck.load().timeout, -5);
    EXPECT_EQ(g_sliceCheckDeviceTimeout.load(), 0);
    callback.SetSliceCheckConfig(browla::SliceCheckConfig(), 8000);
    EXPECT_FALSE(g_enableSliceCheck.load().enable);
    EXPECT_EQ(g_sliceCheckDeviceTimeout.load(), 8000);
}

} // namespace
