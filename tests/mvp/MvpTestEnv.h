#pragma once
#include "AnalyticsOutbox.h"
#include "LocalServer.h"
#include "MvpEntry.h"
#include "NullInterfaceCallback.h"

#include <MemoryKeychain.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mvptest {

// Runs the Qt event loop until done() holds or timeoutMs have passed; answers done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Records the native class entries the framework hands to the application.
class EntryCallback : public NullInterfaceCallback
{
public:
    void EnterNAClass(const char* type, const char* classId, const char* studentId, const char* authorization,
        const char* parentId, const char* token) override;

    std::vector<std::vector<std::string>> entries;
};

// Shuts the service down when it goes out of scope: declared after a test's locals, it keeps the loop from
// reaching them once they are gone, also when an assertion ends the test early.
struct ShutdownGuard
{
    std::unique_ptr<MvpEntry>& entry;
    ~ShutdownGuard()
    {
        if (entry)
            entry->shutdown();
    }
};

// A fresh service against a local server that stands for the start page, "mvpswitch" and "mvpclass"; a memory
// keychain; the start page's cookies cleared. Every test runs in the same temporary home.
class MvpTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string startUrl() const { return m_base + "/"; }
    // Points the start page and both services at base ("http://127.0.0.1:<port>").
    void pointAt(const std::string& base);
    // Events of the outbox since the test began.
    QList<OutboxEvent> events() const;
    QStringList messagesOf(const QString& eventId) const;
    bool waitForEvent(const QString& eventId, const QString& message = QString(), int timeoutMs = 5000) const;
    void remember(const QList<QVariantMap>& entries);
    QVariantMap entry(const QString& studentId, const QString& userName, const QString& authorization = QString());
    QString settingsFileText() const;
    QString keychainItem(const QString& studentId) const;
    void clearJar();
    void setCookie(const std::string& name, const std::string& value);
    std::string cookie(const std::string& name) const;
    // Makes the service and starts its loop; the start task runs with the jar as it is.
    void start();

    LocalServer m_server;
    std::string m_base;
    std::unique_ptr<MvpEntry> m_entry;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previousKeychain;
    int m_outboxStart = 0;
};

} // namespace mvptest
