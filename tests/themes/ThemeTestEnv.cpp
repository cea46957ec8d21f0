/*
 * The surroundings for tests of the shared ThemeManager. A global test environment creates a
 * temporary home and captures Qt messages for the whole run, while ThemeTest gives each test its
 * own server, cache folder and widget. SetUp() starts the server, writes its address into a config
 * file in that home and then prepares the manager. TearDown() stops the downloads and lets pending
 * events run out before the widget goes.
 */
#include "ThemeTestEnv.h"

#include "AnalyticsOutbox.h"
#include "CConfigJson.h"
#include "CLocalLog.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWidget>

namespace themetest {

namespace {

// Exists from the environment's SetUp() to its TearDown(); pointServiceAt() relies on it.
TempHome* g_home = nullptr;
QMutex g_messagesMutex;
// Grows over the whole run and is not emptied between tests, so a text found in it may stem from
// an earlier test.
QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages << text;
}

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_home = new TempHome();
        qInstallMessageHandler(captureMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(nullptr);
        delete g_home;
        g_home = nullptr;
    }
};

// Registered during static initialisation, before RUN_ALL_TESTS() runs. GoogleTest takes ownership
// of the object, so it must not be deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() can leave objects marked with deleteLater() waiting when no event loop
        // is running, so their deletion is asked for explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The extra second keeps the timeout out of the way: settle(20) ends at 20 ms through the
    // condition, not at 1020 ms.
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // A failed ASSERT leaves only this function: the test is marked as failed, but the caller
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

QString allTraces()
{
    QString text = QString::fromUtf8(readFile(CLocalLog::ShareInstance()->logPathFileName()));
    text += QString::fromUtf8(readFile(analyticsOutboxPath()));
    // Locked only after the files are read: a Qt message raised while reading would enter
    // captureMessage(), which takes the same mutex.
    QMutexLocker lock(&g_messagesMutex);
    return text + g_messages.join(QLatin1Char('\n'));
}

std::string skinPath(const std::string& rest)
{
    // The ids c1 and u1 match those that SetUp() gives to setClassInfo().
    return "/rest/classroomgw/api/noncore/class/c1/student/u1/" + rest;
}

void ThemeTest::SetUp()
{
    ASSERT_TRUE(m_server.start());
    pointServiceAt(m_server.baseUrl());

    m_tm = ThemeManager::getInstance();
    m_cacheDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_cacheDir->isValid());
    cachePath = m_cacheDir->path();
    m_tm->setClassInfo(QStringLiteral("c1"), QStringLiteral("u1"), QString::fromLatin1(kAuthorization));
    // The manager is shared by the tests, so flags left by an earlier one are put back.
    m_tm->m_cancelUpdate = false;
    m_tm->m_isSkinning = false;
    m_widget = new QWidget();
    m_tm->setKeyWidgets(keyWidgets());
}

void ThemeTest::pointServiceAt(const std::string& base)
{
    // Each call overwrites the same file. Pass base without a closing slash, as the JSON adds one.
    const QString config = g_home->path() + "/config.json";
    writeFile(config,
        QStringLiteral(R"({"app": "lumo_theme_test", "version": "3.5.1", "service": {"theme": "%1/"}})")
            .arg(QString::fromStdString(base))
            .toUtf8());
    CConfigJson::setConfigPathForTest(config);
    CConfigJson::PureInstance();
}

void ThemeTest::TearDown()
{
    m_tm->terminateDownloadThread();
    m_tm->clearItems();
    // Nothing of this test may arrive in the next one.
    settle(20);
    // The map holds plain pointers to m_widget, so it is emptied before the widget is deleted.
    m_tm->setKeyWidgets({});
    delete m_widget;
    m_widget = nullptr;
    cachePath.clear();
}

// The keys with a widget all share m_widget, which must exist by then; the others are present with
// a null widget.
QMap<QString, WidgetStyleInfo> ThemeTest::keyWidgets()
{
    static const char* const withWidget[] = { "BgImage", "backBtnNormal", "backBtnHover", "helpBtnNormal",
        "flushBtnNormal", "themeBtnNormal", "cbEmptyImages", "dVEmptyImage", "sVEmptyImageF", "sVEmptyImageM",
        "tVEmptyImageF", "lessonNameTextColor", "toolRightBgColor", "toolRightBorderColor", "chatOutBorderColor",
        "chatBgColor", "EmptyBgColor", "sVTextColor", "settingColor" };
    static const char* const withoutWidget[] = { "cbMsgSendBtn", "cbSimageM", "cbSimageF", "cbTimageM", "cbTimageF",
        "tVEmptyImageM", "commonPriBtnNormal", "commonPriBtnHover", "hVTipsTextColorAfterSubmitF", "scoreBgImages" };
    QMap<QString, WidgetStyleInfo> map;
    auto add = [&map](const QString& key, QWidget* widget) {
        map.insert(key, WidgetStyleInfo { widget, key + ":fixed", key + ":color", key + ":border", key + ":image" });
    };
    for (const char* key : withWidget)
        add(QString::fromLatin1(key), m_widget);
    for (const char* key : withoutWidget)
        add(QString::fromLatin1(key), nullptr);
    return map;
}

int ThemeTest::requestsTo(const std::string& part) const
{
    int count = 0;
    for (const LocalServer::Request& r : m_server.requests()) {
        // A substring test that counts a request once, however often part occurs in its path.
        if (r.path.find(part) != std::string::npos)
            ++count;
    }
    return count;
}

} // namespace themetest
