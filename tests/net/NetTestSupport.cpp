/*
 * Gives the network tests one known configuration and the means to observe what happens off the
 * test thread. A googletest environment writes config.json into a temporary home and points
 * CConfigJson at it before the first test; writeFile() uses the same home, so it works only while
 * that environment is up. Message capture goes through a process-wide Qt handler and a
 * mutex-guarded list, which lets worker threads log into it. waitUntil() pumps the calling
 * thread's events, without which queued results would not arrive.
 */
#include "NetTestSupport.h"

#include "CConfigJson.h"
#include "TempHome.h"

#include <browla/BrowlaApi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace nettest {

const char* const kApp = "lumo_net_test";
const char* const kVersion = "3.5.1";

namespace {

TempHome* g_home = nullptr;

class NetEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_home = new TempHome();
        const QString config = g_home->path() + "/config.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"app\": \"%1\", \"version\": \"%2\"}").arg(kApp, kVersion).toUtf8());
        file.close();
        // The path is set before either instance is requested, so the file just written is there
        // to be loaded.
        CConfigJson::setConfigPathForTest(config);
        CConfigJson::PureInstance();
        CConfigJson::ShareInstance();
    }
    void TearDown() override
    {
        delete g_home;
        g_home = nullptr;
    }
};

// Runs during static initialisation, ahead of RUN_ALL_TESTS(). Googletest takes ownership of the
// environment, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NetEnvironment);

QMutex g_captureMutex;
QStringList g_captured;
QtMessageHandler g_previous = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_captureMutex);
        g_captured << text;
        previous = g_previous;
    }
    // Called after the lock is released: the mutex is not recursive, and foreign code should not
    // run while it is held.
    if (previous)
        previous(type, context, text);
}

} // namespace

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() outside a running event loop leaves objects passed to deleteLater()
        // alive, so they are flushed explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

QStringList analyticsLines(const QString& text)
{
    char buf[1024] = {};
    Browla_GetCachePath(buf, sizeof(buf));
    QFile file(QString::fromUtf8(buf) + "/analytics_outbox.jsonl");
    QStringList found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (QString::fromUtf8(line).contains(text))
            found << QString::fromUtf8(line);
    }
    return found;
}

MessageCapture::MessageCapture()
{
    QMutexLocker lock(&g_captureMutex);
    g_captured.clear();
    // The lock spans the installation: a message arriving from another thread at once waits until
    // g_previous is set. Captures must not overlap, because they share these globals.
    g_previous = qInstallMessageHandler(captureMessage);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(g_previous);
    QMutexLocker lock(&g_captureMutex);
    g_previous = nullptr;
}

QStringList MessageCapture::messages() const
{
    QMutexLocker lock(&g_captureMutex);
    return g_captured;
}

bool MessageCapture::contains(const QString& text) const
{
    for (const QString& message : messages()) {
        if (message.contains(text))
            return true;
    }
    return false;
}

QString writeFile(const QString& name, const QByteArray& contents)
{
    const QString path = g_home->path() + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

} // namespace nettest
