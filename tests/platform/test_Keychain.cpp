/*
 * Holds the different keychain stores to one contract, written once as a shared routine and run
 * against the in-memory store, the deadline wrapper and a real Secret Service. Further tests cover
 * what that routine cannot: failures, a store that hangs, an unreachable bus, and how the
 * process-wide store is chosen. The real service runs on a private bus started for the test, and
 * the test is skipped where the daemons are not available. Output strings start as "untouched" to
 * show that a failed read leaves them alone.
 */
#include "HangingKeychain.h"
#include "ScopedEnv.h"
#include "TempHome.h"

#include <DeadlineKeychain.h>
#include <Keychain.h>
#include <MemoryKeychain.h>
#include <SecretServiceKeychain.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using macos::Keychain;

namespace {

// Sorted because the order of the listing is not part of the contract. The status must be Ok even
// for a service without items, which gives an empty list rather than NotFound.
std::vector<std::string> sortedAccounts(Keychain& store, const std::string& service)
{
    std::vector<std::string> out;
    std::string error;
    EXPECT_EQ(store.accounts(service, out, error), Keychain::Status::Ok) << error;
    std::sort(out.begin(), out.end());
    return out;
}

// What every store must do: items per (service, account), replaced in place, listed and removed per service.
void exerciseStore(Keychain& store, const std::string& service)
{
    // Starts with the first service's full name, so a store that matched services by prefix would
    // mix the two and fail the listings below.
    const std::string other = service + ".other";
    std::string data = "untouched";
    std::string error;
    EXPECT_EQ(store.read(service, "a", data, error), Keychain::Status::NotFound) << error;
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(store.remove(service, "a", error), Keychain::Status::NotFound) << error;
    EXPECT_TRUE(sortedAccounts(store, service).empty());

    // Quotes, backslashes and non-ASCII text must come back byte for byte.
    const std::string json = R"({"Authorization":"Bearer \"x\"","cacheString":"[{\"n\":\"进入\"}]"})";
    ASSERT_EQ(store.store(service, "a", "first", error), Keychain::Status::Ok) << error;
    // Second write to the same account: the read must return this text and the listing must show
    // "a" once.
    ASSERT_EQ(store.store(service, "a", json, error), Keychain::Status::Ok) << error;
    ASSERT_EQ(store.store(service, "b", "bee", error), Keychain::Status::Ok) << error;
    ASSERT_EQ(store.store(other, "c", "sea", error), Keychain::Status::Ok) << error;

    ASSERT_EQ(store.read(service, "a", data, error), Keychain::Status::Ok) << error;
    EXPECT_EQ(data, json);
    // "a" exists only under the first service, so finding it here would mean the service was
    // ignored.
    EXPECT_EQ(store.read(other, "a", data, error), Keychain::Status::NotFound);
    EXPECT_EQ(sortedAccounts(store, service), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(sortedAccounts(store, other), (std::vector<std::string> { "c" }));

    EXPECT_EQ(store.remove(service, "a", error), Keychain::Status::Ok) << error;
    EXPECT_EQ(store.read(service, "a", data, error), Keychain::Status::NotFound);
    EXPECT_EQ(sortedAccounts(store, service), (std::vector<std::string> { "b" }));
    // Removing the last items leaves nothing behind, which the in-memory test relies on when it
    // expects a size of 0.
    EXPECT_EQ(store.remove(service, "b", error), Keychain::Status::Ok);
    EXPECT_EQ(store.remove(other, "c", error), Keychain::Status::Ok);
}

} // namespace

TEST(MemoryKeychain, KeepsItemsPerServiceAndAccount)
{
    macos::MemoryKeychain store;
    exerciseStore(store, "svc");
    EXPECT_EQ(store.size(), 0u);
}

TEST(MemoryKeychain, FailingStoreAnswersFailedAndKeepsItsItems)
{
    macos::MemoryKeychain store;
    std::string error;
    ASSERT_EQ(store.store("svc", "a", "kept", error), Keychain::Status::Ok);
    store.setFailing(true);
    std::string data = "untouched";
    std::vector<std::string> accounts;
    // This write must have no effect: once the store works again, the read returns "kept", not
    // "new".
    EXPECT_EQ(store.store("svc", "a", "new", error), Keychain::Status::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.read("svc", "a", data, error), Keychain::Status::Failed);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(store.remove("svc", "a", error), Keychain::Status::Failed);
    EXPECT_EQ(store.accounts("svc", accounts, error), Keychain::Status::Failed);
    store.setFailing(false);
    EXPECT_EQ(store.read("svc", "a", data, error), Keychain::Status::Ok);
    EXPECT_EQ(data, "kept");
}

TEST(Keychain, SharedStoreFollowsTheEnvironmentAndCanBeReplaced)
{
    ScopedEnv env;
    // Emptying the shared slot makes the next shared() call choose a store from the environment.
    // The previous store is kept so the last line can put it back for later tests.
    const auto original = Keychain::setShared(nullptr);
    env.set("LUMO_KEYCHAIN", "memory");
    EXPECT_NE(dynamic_cast<macos::MemoryKeychain*>(Keychain::shared().get()), nullptr);
    // The store is created once and then reused; two calls give the same object.
    EXPECT_EQ(Keychain::shared(), Keychain::shared());

    // The slot has to be emptied again, or the memory store already chosen would stay in use
    // whatever the variable says.
    Keychain::setShared(nullptr);
    env.unset("LUMO_KEYCHAIN");
    EXPECT_NE(dynamic_cast<macos::DeadlineKeychain*>(Keychain::shared().get()), nullptr);

    const auto mine = std::make_shared<macos::MemoryKeychain>();
    Keychain::setShared(mine);
    EXPECT_EQ(Keychain::shared(), mine);
    // Does two jobs: restores the store found at the start and checks that setShared returns the
    // one it replaced.
    EXPECT_EQ(Keychain::setShared(original), mine);
}

TEST(DeadlineKeychain, PassesEveryOperationThrough)
{
    auto inner = std::make_shared<macos::MemoryKeychain>();
    macos::DeadlineKeychain store(inner, std::chrono::seconds(5));
    exerciseStore(store, "svc");
    // A failure of the inner store must pass through as Failed with its error text, without being
    // taken for a timeout.
    inner->setFailing(true);
    std::string error;
    EXPECT_EQ(store.store("svc", "a", "x", error), Keychain::Status::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(store.available()); // a store that answers with a failure still answers
}

TEST(DeadlineKeychain, AStoreThatDoesNotAnswerInTimeIsUnavailableForTheRun)
{
    // Created outside the block so that it outlives the wrapper and can still be released after
    // the wrapper has gone.
    auto inner = std::make_shared<HangingKeychain>();
    {
        macos::DeadlineKeychain store(inner, std::chrono::milliseconds(50));
        std::string data = "untouched";
        std::string error;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(store.read("svc", "a", data, error), Keychain::Status::Failed);
        // A little under the 50 ms limit, to allow for timer rounding while still proving that the
        // call waited.
        EXPECT_GE(t.elapsed(), 45);
        EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
        EXPECT_EQ(data, "untouched");
        EXPECT_FALSE(store.available());

        // Later calls fail at once and never reach the store.
        std::vector<std::string> accounts;
        EXPECT_EQ(store.store("svc", "a", "secret", error), Keychain::Status::Failed);
        EXPECT_EQ(store.accounts("svc", accounts, error), Keychain::Status::Failed);
        EXPECT_EQ(store.remove("svc", "a", error), Keychain::Status::Failed);
        // Four operations were asked for but only the first read reached the inner store; after
        // its timeout the wrapper answers by itself.
        EXPECT_EQ(inner->calls.load(), 1);
    }
    // The hung call ends after its store has gone; its worker then ends too.
    inner->release();
}

// Runs before any test that reaches a real service, so that no connection of an earlier test is cached.
TEST(SecretServiceKeychain, FailsCleanlyWhenNoServiceAnswers)
{
    TempHome home;
    ScopedEnv env;
    // A socket path inside the temporary home where nothing listens, so connecting fails without
    // touching the user's own session bus.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.runtime().toStdString() + "/no-bus");
    macos::SecretServiceKeychain store;
    QElapsedTimer t;
    t.start();
    std::string error;
    std::string data = "untouched";
    std::vector<std::string> accounts;
    EXPECT_EQ(store.store("svc", "a", "secret-value", error), Keychain::Status::Failed);
    EXPECT_FALSE(error.empty());
    // The error text may end up in a log, so it must not repeat the value that was to be stored.
    EXPECT_EQ(error.find("secret-value"), std::string::npos);
    EXPECT_EQ(store.read("svc", "a", data, error), Keychain::Status::Failed);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(store.remove("svc", "a", error), Keychain::Status::Failed);
    EXPECT_EQ(store.accounts("svc", accounts, error), Keychain::Status::Failed);
    // One limit for all four calls together, so none of them may sit out a long D-Bus timeout.
    EXPECT_LT(t.elapsed(), 3000);
}

// A private session bus with gnome-keyring's Secret Service on it, unlocked with a throw-away password.
class PrivateSecretService : public ::testing::Test
{
protected:
    // The order matters: the bus must run before its address is known, the address must be set
    // before the keyring or m_store connects, and the keyring must answer before the test body
    // starts. Missing or unresponsive daemons skip the test instead of failing it.
    void SetUp() override
    {
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (dbus.isEmpty() || keyring.isEmpty())
            GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not installed";

        const QString config = m_home.path() + "/bus.conf";
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                        "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                    .arg(m_home.runtime())
                    .toUtf8());
        f.close();

        m_bus.setStandardErrorFile(QProcess::nullDevice());
        // --nofork keeps the daemon as the direct child, so the kill in TearDown reaches it. The
        // address is printed to descriptor 1, which is why only stderr is discarded above.
        m_bus.start(dbus, { "--config-file=" + config, "--nofork", "--print-address=1" });
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
            GTEST_SKIP() << "the private session bus did not start";
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // For m_store, which connects from this process. The keyring daemon gets the same address
        // through its own environment below.
        m_env.set("DBUS_SESSION_BUS_ADDRESS", address.toStdString());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        m_keyring.setProcessEnvironment(env);
        m_keyring.setStandardOutputFile(QProcess::nullDevice());
        m_keyring.setStandardErrorFile(QProcess::nullDevice());
        m_keyring.start(keyring, { "--foreground", "--unlock", "--components=secrets" });
        if (!m_keyring.waitForStarted(5000))
            GTEST_SKIP() << "gnome-keyring-daemon did not start";
        m_keyring.write("test-password");
        m_keyring.waitForBytesWritten(5000);
        // The daemon reads the password from standard input up to its end, so the channel must be
        // closed before it can unlock.
        m_keyring.closeWriteChannel();

        // Ready once the service lists the items of a service.
        QElapsedTimer t;
        t.start();
        std::vector<std::string> accounts;
        std::string error;
        // A started process is not yet a ready service, so this asks every 50 ms. It gives up
        // after five seconds, or at once if the daemon has exited.
        while (m_store.accounts("probe", accounts, error) != Keychain::Status::Ok) {
            if (t.elapsed() > 5000 || m_keyring.state() == QProcess::NotRunning)
                GTEST_SKIP() << "the Secret Service did not answer: " << error;
            QThread::msleep(50);
        }
    }

    void TearDown() override
    {
        // Also runs when SetUp skipped halfway, so either process may never have started. The
        // keyring goes first, while its bus is still up.
        for (QProcess* p : { &m_keyring, &m_bus }) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Declared first and so destroyed last, after the processes whose socket and configuration lie
    // inside it.
    TempHome m_home;
    ScopedEnv m_env;
    QProcess m_bus;
    QProcess m_keyring;
    macos::SecretServiceKeychain m_store;
};

TEST_F(PrivateSecretService, KeepsItemsPerServiceAndAccount)
{
    // The second pass wraps m_store in a shared_ptr with an empty deleter, because the fixture
    // owns that object and a normal deleter would destroy a member.
    exerciseStore(m_store, "org.lumovenxo.test");
    // The same through the deadline the process puts in front of the service.
    macos::DeadlineKeychain deadline(std::shared_ptr<Keychain>(&m_store, [](Keychain*) {}), std::chrono::seconds(5));
    // A service name of its own keeps this pass independent of anything the first one might leave
    // behind.
    exerciseStore(deadline, "org.lumovenxo.test.deadline");
    EXPECT_TRUE(deadline.available());
}
