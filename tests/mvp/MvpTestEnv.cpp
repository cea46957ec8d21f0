/*
 * Runs an MvpEntry against a local server with settings, keychain and cookies under the test's
 * control. One temporary home serves the whole program, so SetUp first clears what an earlier test
 * left there, writes a config.json naming the server and notes the length of the event log.
 * start() then creates the entry, and the helpers wait for its events or read back what it stored.
 * TearDown shuts the entry down before it takes back the callback and the keychain.
 */
#include "MvpTestEnv.h"

#include "CConfigJson.h"
#include "CLocalConfig.h"
#include "CLoginSecrets.h"
#include "TempHome.h"

#include <browla/Cookies.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace mvptest {

namespace {

// Set when the test run begins, not at program start, so it can be used inside tests but not by
// static initializers.
TempHome* g_home = nullptr;

class Environment : public ::testing::Environment
{
public:
    void SetUp() override { g_home = new TempHome(); }
    void TearDown() override
    {
        delete g_home;
        g_home = nullptr;
    }
};

// The variable exists so that the environment is registered before the run starts. GoogleTest owns
// and deletes the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads like an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // done() is asked before the time is, so a condition met during the last pass still counts,
    // and one that already holds returns without running events. Queued calls reach this thread
    // only through processEvents; the short sleep keeps the loop from using a full core.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void EntryCallback::EnterNAClass(const char* type, const char* classId, const char* studentId,
    const char* authorization, const char* parentId, const char* token)
{
    entries.push_back({ type, classId, studentId, authorization, parentId, token });
}

void MvpTest::SetUp()
{
    ASSERT_TRUE(m_server.start());
    // setShared returns the keychain it replaces, which TearDown needs.
    m_previousKeychain = macos::Keychain::setShared(m_keychain);
    pointAt(m_server.baseUrl());
    CLocalConfig::ShareInstance()->saveKeyQVariant(CLoginSecrets::listKey(), QVariantList());
    // Writes the emptied list to disk too, where settingsFileText and the next loading of the
    // settings look.
    CLocalConfig::ShareInstance()->flush();
    unsetenv("LUMO_ENABLE_MVP");
    clearJar();
    m_outboxStart = readAnalyticsOutbox().size();
}

void MvpTest::pointAt(const std::string& base)
{
    m_base = base;
    const QString config = g_home->path() + "/config.json";
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One arg() call fills all three %1. Only url gets a slash at its end.
    file.write(QStringLiteral(R"({"app": "lumo_mvp_test", "version": "3.5.1", "url": "%1/",
        "service": {"mvpswitch": "%1", "mvpclass": "%1"}})")
                   .arg(QString::fromStdString(base))
                   .toUtf8());
    file.close();
    CConfigJson::setConfigPathForTest(config);
    CConfigJson::PureInstance();
}

void MvpTest::TearDown()
{
    // m_entry is null in tests that did not call start().
    if (m_entry)
        m_entry->shutdown();
    m_entry.reset();
    browla::SetCallback(nullptr);
    CLocalConfig::PureInstance();
    macos::Keychain::setShared(m_previousKeychain);
    unsetenv("LUMO_ENABLE_MVP");
}

void MvpTest::start()
{
    m_entry = std::make_unique<MvpEntry>();
    // Set before initMvp so that the short times hold from its first step.
    m_entry->setTimingForTest(10, 20);
    m_entry->initMvp();
}

QList<OutboxEvent> MvpTest::events() const
{
    // The log grows over the whole program; skipping the entries counted in SetUp leaves those of
    // this test.
    return readAnalyticsOutbox().mid(m_outboxStart);
}

QStringList MvpTest::messagesOf(const QString& eventId) const
{
    QStringList out;
    for (const OutboxEvent& e : events()) {
        if (e.event == eventId)
            out << e.message;
    }
    return out;
}

bool MvpTest::waitForEvent(const QString& eventId, const QString& message, int timeoutMs) const
{
    return waitUntil(
        [&] {
            const QStringList m = messagesOf(eventId);
            // Tests for null, not for empty: QString() accepts any message, while "" waits for an
            // event whose message is empty.
            return message.isNull() ? !m.isEmpty() : m.contains(message);
        },
        timeoutMs);
}

QVariantMap MvpTest::entry(const QString& studentId, const QString& userName, const QString& authorization)
{
    QVariantMap e;
    e.insert("studentId", studentId);
    e.insert("userName", userName);
    e.insert("Authorization", authorization);
    e.insert("parentId", "");
    e.insert("userToken", "");
    e.insert("cacheString", "");
    e.insert("cacheUrl", QString::fromStdString(startUrl()));
    return e;
}

void MvpTest::remember(const QList<QVariantMap>& entries)
{
    QVariantList list;
    for (const QVariantMap& e : entries)
        list << e;
    CLocalConfig::ShareInstance()->saveKeyQVariant(CLoginSecrets::listKey(), list);
}

QString MvpTest::settingsFileText() const
{
    // Recent changes may still be in memory only, and the text is read from the file.
    CLocalConfig::ShareInstance()->flush();
    return QString::fromUtf8(readFile(CLocalConfig::ShareInstance()->configPathFileName()));
}

QString MvpTest::keychainItem(const QString& studentId) const
{
    std::string data, error;
    if (m_keychain->read(CLoginSecrets::serviceName().toStdString(), studentId.toStdString(), data, error)
        != macos::Keychain::Status::Ok)
        return QString();
    return QString::fromStdString(data);
}

void MvpTest::clearJar()
{
    __tagBrowserCookieInfo* list = nullptr;
    int count = 0;
    // The list is allocated through FunAllocCefCookieInfoList and belongs to this method, which
    // frees it with delete[]. Without cookies there is nothing to write back.
    if (!Util_QueryAllCache(list, FunAllocCefCookieInfoList, count, startUrl().c_str()) || !list)
        return;
    for (int i = 0; i < count; ++i) {
        // Cookies are removed by storing them again with a past expiry. The flag has to be set as
        // well, since a session cookie comes without one.
        list[i].has_expires = 1;
        list[i].expires = { 1970, 1, 4, 1, 0, 0, 0, 0 }; // long past: removed
    }
    Util_SetCacheValue(list, count, startUrl().c_str());
    delete[] list;
}

void MvpTest::setCookie(const std::string& name, const std::string& value)
{
    // Zeroed first, and each copy stops one byte short, so both texts stay terminated; longer ones
    // are cut off.
    __tagBrowserCookieInfo record {};
    std::strncpy(record.key, name.c_str(), sizeof record.key - 1);
    std::strncpy(record.value, value.c_str(), sizeof record.value - 1);
    ASSERT_TRUE(Util_SetCacheValue(&record, 1, startUrl().c_str()));
}

std::string MvpTest::cookie(const std::string& name) const
{
    char buffer[2048] = {};
    // A cookie that is not found gives an empty string, the same as one with an empty value.
    return Util_QueryCacheValue(startUrl().c_str(), name.c_str(), buffer, sizeof buffer) ? buffer : "";
}

} // namespace mvptest
