#pragma once
// A real main window that enters native classes of the demo school: the real classroom screen, the real brenzosdk
// over our simulated SDK, and the school's classroom service and signalling endpoint on 127.0.0.1.
#include "MainWindowFixture.h"

#include "CConfigJson.h"
#include "ClassRoom.h"
#include "ClassroomService.h"
#include "DemoChildren.h"
#include "MacSharedMemory.h"
#include "OrvaleProxy.h"
#include "SignallingEndpoint.h"
#include "Ui_ClassRoom.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>

#include <httplib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace nativeclass {

const QString kBrenzosdk = QStringLiteral(LUMO_BUNDLE_DIR "/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk");

inline bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

} // namespace nativeclass

class NativeClassFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(endpoint.start());
        service = std::make_unique<ClassroomService>(
            children, [this](const std::string& r, const std::string& s, const std::string& n) {
                return endpoint.roomAddress(r, s, n);
            });
        service->registerOn(school);
        moreRoutes();
        const int port = school.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { school.listen_after_bind(); });
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        ::setenv("LUMO_DBY_DOMAIN", base.toUtf8().constData(), 1);
        beforeWindow();

        MainWindowFixture::SetUp();
        const QString config = home.path() + "/config.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
            R"({"version": "1.0.0", "service": {"learning": "%1", "mvpswitch": "%1", "mvpclass": "%1"}})")
                       .arg(base)
                       .toUtf8());
        file.close();
        CConfigJson::setConfigPathForTest(config);
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
        OrvaleProxy::getInstance()->setProgramPath(nativeclass::kBrenzosdk);
        OrvaleProxy::getInstance()->setWaitTimeout(10000);
    }
    // The class-events poll goes to the school too (its "tobrin" service).
    void pollTheSchool()
    {
        const QString config = home.path() + "/config.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"version": "1.0.0", "service": {"learning": "%1", "tobrin": "%1"}})")
                       .arg(base)
                       .toUtf8());
        file.close();
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
    }
    // More routes of the school (before it listens).
    virtual void moreRoutes() { }
    // What a test needs before the main window opens its start page (the school's address is known).
    virtual void beforeWindow() { }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        school.stop();
        if (thread.joinable())
            thread.join();
        endpoint.stop();
        ::unsetenv("LUMO_DBY_DOMAIN");
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
    }

    // Enters the demo class from the main window; true when the classroom page shows.
    bool enter(const char* type, const ClassroomService::DemoClass& demoClass)
    {
        const DemoChildren::Child& child = children.first();
        window->showNAClassUI(type, QString::fromStdString(demoClass.classId), QString::fromStdString(child.studentId),
            QString::fromStdString(child.authorization));
        return waitUntil(
            [this] { return window->classRoom() && window->subViewStack()->currentWidget() == window->classRoom(); },
            20000);
    }

    // Leaves by the leave button: the main browser view is back, the SDK child and its segment files are gone.
    void leave()
    {
        OrvaleProxy* proxy = OrvaleProxy::getInstance();
        const qint64 pid = proxy->childProcessId();
        ASSERT_GT(pid, 0);
        const QStringList keys = proxy->segmentKeys();
        emit window->classRoom()->form()->btnLeaveRoom->pressed();
        ASSERT_TRUE(waitUntil([this] { return window->classRoom() == nullptr && window->mainCefView(); }, 10000));
        EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
        EXPECT_TRUE(waitUntil([pid] { return nativeclass::processGone(pid); }, 10000)) << pid;
        EXPECT_EQ(proxy->childProcessId(), 0);
        const QStringList files = QDir(MacSharedMemory::segmentFolder()).entryList(QDir::Files | QDir::System);
        for (const QString& key : keys)
            EXPECT_FALSE(files.contains(key)) << key.toStdString();
    }

    DemoChildren children;
    SignallingEndpoint endpoint;
    std::unique_ptr<ClassroomService> service;
    httplib::Server school;
    std::thread thread;
    QString base;
};
