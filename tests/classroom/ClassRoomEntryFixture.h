/*
 * Sets a classroom screen against a local HTTP server whose replies a test chooses, and collects
 * what the screen reports about entering. SetUp starts the server, writes a configuration file
 * naming it into the temporary home and connects the collector; a test then prepares a reply with
 * answer(), lets the screen enter and blocks in waitForResults(). Further helpers skip the server
 * and hand core messages or user information to the screen. Environment variables, configuration
 * path and SDK receiver are process-wide, so TearDown resets them for the next test.
 */
#pragma once
#include "AppCoreCommonCBEvent.h"
#include "CConfigJson.h"
#include "CLocalLog.h"
#include "ClassRoomFixture.h"
#include "LocalServer.h"
#include "NetRequestData.h"
#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "RoomAuthWorker.h"
#include "Signal_EnterRoomSucEvent.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <vector>

// The classroom screen entering against a room-authorization server on 127.0.0.1 (the configuration's
// "learning" service points at it); the SDK facade records into the fixture's parent side. Every enter result
// the screen reports is kept in `results`.
class ClassRoomEntryFixture : public ClassRoomFixture
{
protected:
    // One emission of signal_enterClassResult; the signal's first argument is dropped.
    struct Result
    {
        bool success = false;
        int code = 0;
        QString message;
    };

    void SetUp() override
    {
        ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
        ::setenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS", "20", 1);
        // The base builds the screen, so the reconnect variables are set before it: whatever reads
        // them from here on finds one attempt and 20 ms.
        ClassRoomFixture::SetUp();
        ASSERT_TRUE(server.start());
        pointLearningAt(QString::fromStdString(server.baseUrl()));
        watch(room.get());
    }
    void TearDown() override
    {
        // The receiver is detached while the screen still exists; the base's TearDown destroys the
        // screen.
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        ClassRoomFixture::TearDown();
        // Workers may outlive the screen, so up to 3 s are given for them to end before the
        // configuration changes and the server member goes. The result is not checked: a time-out
        // does not fail the test.
        signallingtest::waitUntil([] { return RoomAuthWorker::running() == 0; }, 3000);
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
        CLocalLog::PureInstance();
        ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
        ::unsetenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS");
    }

    // A configuration whose "learning" service is base (none when empty).
    void pointLearningAt(const QString& base)
    {
        const QString path = home.path() + "/config.json";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QString service = base.isEmpty() ? QString() : QStringLiteral(R"("learning": "%1")").arg(base);
        file.write(
            QStringLiteral(R"({"app": "lumo_entry_test", "version": "2.3.4", "service": {%1}})").arg(service).toUtf8());
        // Closing flushes the text to disk before the path is handed to the configuration.
        file.close();
        CConfigJson::setConfigPathForTest(path);
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
    }

    // A configuration whose classroom, class-events and skin services are all base.
    void pointServicesAt(const QString& base)
    {
        const QString path = home.path() + "/config.json";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // A single arg() fills the three places, since QString replaces every occurrence of the
        // lowest-numbered marker.
        file.write(QStringLiteral(R"({"app": "lumo_entry_test", "version": "2.3.4", "service": {"learning": "%1", )"
                                  R"("tobrin": "%1", "theme": "%1"}})")
                       .arg(base)
                       .toUtf8());
        file.close();
        CConfigJson::setConfigPathForTest(path);
        CConfigJson::PureInstance();
        ClassRoom::resetInterfaceDomainForTests();
    }

    void watch(ClassRoom* screen)
    {
        results.clear();
        // The screen is also the context object, so the connection ends with it and a replaced
        // screen adds nothing to results.
        QObject::connect(screen, &ClassRoom::signal_enterClassResult, screen,
            [this](QString, bool success, int code, QString message) {
                results.push_back({ success, code, message });
            });
    }

    // A new screen in place of the fixture's.
    void newRoom()
    {
        // Without this reset the assignment below would build the new screen while the old one is
        // still alive.
        room.reset();
        room = std::make_unique<ClassRoom>();
        room->resize(1149, 560);
        watch(room.get());
    }

    // The room-authorization reply of every request.
    void answer(int status, const std::string& body, int delayMs = 0)
    {
        LocalServer::Reply reply;
        reply.status = status;
        reply.body = body;
        reply.delayMs = delayMs;
        reply.headers["Content-Type"] = "application/json";
        server.setReply("GET", "*", reply);
    }
    static std::string roomAuthBody(const std::string& classroomUrl, int lineCode = 2, int vendor = 3)
    {
        // The URL is inserted unescaped, so it must hold no quotes or backslashes. The defaults
        // end up as "vendor":3 and "lineCode":2; the parameters come in the opposite order to the
        // JSON.
        return R"({"code":200,"data":{"classroomURL":")" + classroomUrl + R"(","teacherId":"91","classId":42,)"
            + R"("classroom":"room-42","vendor":)" + std::to_string(vendor) + R"(,"lineCode":)"
            + std::to_string(lineCode) + R"(,"supplierCode":1,"scheduledDateTime":1700000000000,"classDuration":25}})";
    }

    bool waitForResults(std::size_t count = 1, int timeoutMs = 5000)
    {
        // More results than count also satisfy the wait; a test that needs an exact number has to
        // check results.size() itself.
        return signallingtest::waitUntil([&] { return results.size() >= count; }, timeoutMs);
    }

    // A core message as the SDK reports it through the facade's callback.
    static void coreMessage(const char* type)
    {
        OrvaleWrapper::AppCoreCommonCallbackFunc(OrvaleWrapper::currentCoreId(), 0,
            QStringLiteral(R"({"type":"%1","data":""})").arg(type).toUtf8().constData());
        signallingtest::deliverPosted();
    }
    // A core message posted straight to the screen.
    void postCore(const char* type)
    {
        auto* event = new AppCoreCommonCBEvent;
        event->type = type;
        // postEvent takes ownership of the event, which is why it is created with new; delivering
        // at once makes the effect visible when the helper returns.
        QCoreApplication::postEvent(room.get(), event);
        signallingtest::deliverPosted();
    }
    void postUserInfo(const std::string& data)
    {
        auto* event = new Signal_EnterRoomSucEvent;
        event->data = data;
        QCoreApplication::postEvent(room.get(), event);
        signallingtest::deliverPosted();
    }

    LocalServer server;
    std::vector<Result> results;
};
