// Entering a class: the room authorization against a server on 127.0.0.1, both lines up to the room, the demo
// school's own-line class through its signalling endpoint.
#include "ClassRoomDemoSchoolFixture.h"
#include "ClassRoomEntryFixture.h"
#include "ClassroomService.h"
#include "DemoChildren.h"
#include "SignallingEndpoint.h"
#include "Util.h"

#include <browla/BrowlaApi.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <httplib.h>

#include <thread>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// The expected value for three places in the request: the X-Request-ID header and the uid and
// deviceId items. It is read from the library at run time, so the test holds on any machine.
QString machineId()
{
    return Util_FrameworkText(Browla_GetMachineID);
}

} // namespace

// Adds nothing to its base. A separate type is needed because the tests of one gtest suite must
// share one fixture class, and the suite takes its name from it.
class ClassRoomEntry : public ClassRoomEntryFixture
{
};

TEST_F(ClassRoomEntry, MissingDataFailsAtOnceWithoutARequest)
{
    // The empty authorization is the missing piece. The failure is reported inside this call, so
    // the result is checked without running the event loop.
    room->BeginEnterClassRoom("1v1", "7", "42", "");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].code, 200); // the line is the own one until an entry chooses
    EXPECT_EQ(results[0].message, "基础信息丢失!");
    // Runs whatever the entry may have queued, so that the empty request list also rules out a
    // request put off until later.
    signallingtest::deliverPosted();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(qosMessages("app_theme_themeManager_setClassInfo").isEmpty());
    EXPECT_TRUE(qosMessages("app_ui_na").contains("leave because enterfailed"));
}

TEST_F(ClassRoomEntry, FailedAuthorizationsReport101WithTheNetworkError)
{
    // The expected code is 101, plus 100 unless the type is exactly "dby" in lower case: "1v1"
    // gives 201. The number in brackets is the QNetworkReply error and not the HTTP status. It is
    // 0 where a reply came but its content was no use, 401 for a status of 500 and 5 for a
    // cancelled request.
    const struct
    {
        const char* type;
        int status;
        std::string body;
        int delayMs;
        int code;
        const char* message;
    } cases[] = {
        // "DBY" is not the vendor's line: the own line adds 100.
        { "DBY", 200, R"({"code":200,"data":{"teacherId":"1"}})", 0, 201, "roomAuth失败(0)!" },
        { "dby", 200, R"({"code":200,"data":{"teacherId":"1"}})", 0, 101, "roomAuth失败(0)!" },
        { "1v1", 200, "[1,2]", 0, 201, "roomAuth失败(0)!" },
        { "1v1", 500, "{}", 0, 201, "roomAuth失败(401)!" }, // QNetworkReply::InternalServerError
        // A server that never answers: the transfer time-out (shortened) cancels the request.
        { "1v1", 200, "{}", 20000, 201, "roomAuth失败(5)!" },
        // A vendor-line address without a query.
        { "dby", 200, roomAuthBody("https://vendor.example/room"), 0, 101, "roomAuth失败(0)!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.status) + " " + c.body);
        // A new screen for each case starts with an empty result list, which the checks of
        // results[0] depend on.
        newRoom();
        answer(c.status, c.body, c.delayMs);
        room->BeginEnterClassRoom(c.type, "7", "42", "auth");
        ASSERT_TRUE(waitForResults());
        EXPECT_FALSE(results[0].success);
        EXPECT_EQ(results[0].code, c.code);
        EXPECT_EQ(results[0].message, c.message);
        // A failed authorization must stop before the core: no initCore call may have been
        // recorded.
        EXPECT_TRUE(proxy.named("initCore").isEmpty());
    }
    // Only the case with the 20000 ms delay is cancelled, so the message appears once across all
    // six cases.
    EXPECT_EQ(qosMessages("app_ui_auth_browser").count("errorMsg:Operation canceled"), 1);
    room.reset();
    // The workers end in the background after their screen is gone. Waiting for zero here keeps
    // them from being counted by a later test that reads the same static counter.
    EXPECT_TRUE(waitUntil([] { return RoomAuthWorker::running() == 0; }));
}

TEST_F(ClassRoomEntry, RequestCarriesTheHeadersAndTheSortedQuery)
{
    // A refusal is enough, since the request is what is examined. It also causes the leave that
    // the last check of this test needs.
    answer(404, "{}");
    room->BeginEnterClassRoom("1v1", "7", "a/b", "Bearer xyz");
    ASSERT_TRUE(waitForResults());
    ASSERT_EQ(server.requests().size(), 1u);
    const LocalServer::Request request = server.requests()[0];
    // The server gives the path decoded, where an escaped slash and a plain one look alike. The
    // raw target is therefore compared too: the class id "a/b" must arrive there as "a%2Fb".
    EXPECT_EQ(request.path, "/rest/classroomgw/api/learning/class/a/b/student/7/roomauth/browser");
    EXPECT_EQ(request.target.substr(0, request.target.find('?')),
        "/rest/classroomgw/api/learning/class/a%2Fb/student/7/roomauth/browser"); // one segment
    const auto header = [&](const char* name) {
        auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("Authorization"), "Bearer xyz");
    EXPECT_EQ(header("X-Request-ID"), machineId().toStdString());
    EXPECT_EQ(header("X-CLIENT-UA"), "brenzo-pc-student");

    // queryItems keeps the order of the query string, which the sorting check needs; the map
    // filled below loses it and serves only for looking up values.
    const QList<QPair<QString, QString>> items
        = QUrlQuery(QString::fromStdString(request.query)).queryItems(QUrl::FullyDecoded);
    QStringList keys;
    QMap<QString, QString> values;
    for (const auto& item : items) {
        keys << item.first;
        values.insert(item.first, item.second);
    }
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(keys, sorted);
    // During an entry both ids are also public parameters, so they could reach the query from two
    // sources. Each may appear only once.
    EXPECT_EQ(keys.count("classId"), 1);
    EXPECT_EQ(keys.count("studentId"), 1);
    EXPECT_EQ(values.value("app"), "pc_student");
    EXPECT_EQ(values.value("classId"), "a/b");
    EXPECT_EQ(values.value("studentId"), "7");
    EXPECT_EQ(values.value("vn"), "2.3.4");
    // Calculated from the same version text that is expected in "vn", so this proves that the two
    // items match, not that the calculation is right.
    EXPECT_EQ(values.value("vc"), NetRequestData::computeVc("2.3.4"));
    EXPECT_EQ(values.value("uid"), machineId());
    EXPECT_EQ(values.value("deviceId"), machineId());
    EXPECT_EQ(values.value("os"), values.value("osType"));
    for (const char* empty : { "tn", "ovn", "ovc", "mod", "man", "dis", "den", "net", "apn", "svc", "svn" })
        EXPECT_EQ(values.value(empty, "<none>"), "") << empty;
    // The leave after the failure took the ids out of the public parameters again.
    EXPECT_FALSE(NetRequestData::defaultPublicParams().contains("classId"));
}

TEST_F(ClassRoomEntry, TheClientAddressHeaderIsSentEmpty)
{
    // The raw request as it reaches a plain socket on 127.0.0.1 (the HTTP test server drops empty headers).
    QTcpServer raw;
    // No port is given, so the system picks a free one; serverPort() tells it to the configuration
    // below.
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&raw, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = raw.nextPendingConnection();
        // The request may arrive in several pieces. They are collected until the blank line that
        // ends the headers, and only then is the answer sent. The socket pointer is captured by
        // value because the outer lambda has returned by the time data comes.
        QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] {
            received += socket->readAll();
            if (received.contains("\r\n\r\n")) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });
    // Has to come before the entry, so that the request goes to this socket and not to the
    // fixture's server.
    pointLearningAt(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort()));
    room->BeginEnterClassRoom("1v1", "7", "42", "auth");
    ASSERT_TRUE(waitForResults());
    // The leading line break ties the name to the start of a header line, and the one straight
    // after the space proves that the value is empty.
    EXPECT_TRUE(received.contains("\r\nX-CLIENT-IP: \r\n")) << received.toStdString();
    EXPECT_TRUE(received.contains("\r\nX-CLIENT-UA: brenzo-pc-student\r\n"));
    EXPECT_EQ(results[0].code, 201);
    EXPECT_EQ(results[0].message, "roomAuth失败(203)!"); // QNetworkReply::ContentNotFoundError
}

TEST_F(ClassRoomEntry, WithoutALearningServiceTheBaseIsTheGatewayPathForTheWholeRun)
{
    pointLearningAt(QString());
    EXPECT_EQ(ClassRoom::_classRoomInterfaceURLDomain(), "/rest/classroomgw");
    pointLearningAt(QString()); // a later configuration does not change the kept base
    CConfigJson::PureInstance();
    EXPECT_EQ(ClassRoom::_classRoomInterfaceURLDomain(), "/rest/classroomgw");
    // The base has no host, so there is nothing to connect to. The entry must still end with a
    // result instead of hanging: 101 + 100 = 201.
    room->BeginEnterClassRoom("1v1", "7", "42", "auth");
    ASSERT_TRUE(waitForResults());
    EXPECT_EQ(results[0].code, 201);
}

TEST_F(ClassRoomEntry, VendorLineStartsTheCoreAtOnceAndEntersWithZero)
{
    ::setenv("LUMO_DBY_DOMAIN", "https://dby.example", 1);
    // A query with a raw Chinese nickname and an escaped quote: both reach the options unchanged.
    answer(200, roomAuthBody("https://vendor.example/room/5?uid=7&roomId=r1&userRole=2&nickname=小明&x=%22"));
    room->BeginEnterClassRoom("dby", "7", "42", "auth");
    // The wait keeps the domain variable set until the reply has been handled and the core is
    // being started.
    ASSERT_TRUE(waitUntil([&] { return !proxy.named("initCore").isEmpty(); }));
    ::unsetenv("LUMO_DBY_DOMAIN");
    EXPECT_EQ(room->enterStep(), 2);
    EXPECT_TRUE(room->initTimerRunning());
    // The scheme, host and path of the vendor's address are replaced by the configured domain and
    // the authinfo path, while the query is copied character for character. The linecode here is 1
    // although the class information below holds 2; the two values are separate.
    EXPECT_EQ(room->startRoomOptions(),
        R"({"url":"https://dby.example/api/v4/room/authinfo?uid=7&roomId=r1&userRole=2&nickname=小明&x=%22",)"
        R"("classid":"42","userid":"7","linecode":1})");
    EXPECT_EQ(OrvaleWrapper::classType(), NA_CLASS_TYPE_DBY);
    EXPECT_EQ(OrvaleWrapper::roomType(), 0);
    EXPECT_EQ(room->classInfo().lineCode, 2);
    EXPECT_EQ(room->classInfo().userId, "7");

    coreMessage("CORE_INIT_SUCCESS");
    // On this line a ready core leads to step 3, because the room information is still to come.
    // The own line goes straight to 4.
    EXPECT_EQ(room->enterStep(), 3);
    ASSERT_EQ(proxy.named("startRoom").size(), 1);
    // The options are the last argument of the recorded call, so comparing the end leaves the
    // arguments before them open.
    EXPECT_TRUE(proxy.named("startRoom")[0].endsWith(room->startRoomOptions() + ")"));
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    // Success follows the same rule as the failures: 0 here and 0 + 100 = 100 on the own line.
    EXPECT_EQ(results[0].code, 0);
    EXPECT_EQ(results[0].message, "进入房间成功");
    EXPECT_TRUE(room->isInClass());
    EXPECT_FALSE(room->initTimerRunning());
    EXPECT_TRUE(qosMessages("app_ui_na").contains("enter_ed"));
    // The devices are asked for a moment later.
    ASSERT_TRUE(waitUntil([&] { return room->micStatus() == DEVICE_STATUS_OPEN_ASKED; }));
    // Checked without a wait of its own, so the camera must be asked for no later than the
    // microphone.
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPEN_ASKED);
}

// Kept apart from ClassRoomEntry because these tests need the demo school's children, service and
// signalling endpoint behind the screen.
class ClassRoomDemoSchool : public ClassRoomDemoSchoolFixture
{
};

TEST_F(ClassRoomDemoSchool, OwnLineEntersThroughTheSignallingEndpointAndLeavesIt)
{
    const DemoChildren::Child& child = children.first();
    const ClassroomService::DemoClass& demoClass = ClassroomService::ownLineClass();
    room->BeginEnterClassRoom("1v1", QString::fromStdString(child.studentId), QString::fromStdString(demoClass.classId),
        QString::fromStdString(child.authorization));
    // On the own line the core starts only after the user information has come in through
    // signalling, so this wait covers the authorization, the connection and the first message.
    ASSERT_TRUE(waitUntil([&] { return !proxy.named("initCore").isEmpty(); }));
    EXPECT_EQ(room->enterStep(), 2);
    EXPECT_EQ(endpoint.connectionCount(), 1);
    EXPECT_EQ(OrvaleWrapper::classType(), NA_CLASS_TYPE_OWN);
    EXPECT_EQ(OrvaleWrapper::roomType(), demoClass.vendor);
    // Cuts off everything up to the first comma, so the check does not depend on the first
    // argument of the call.
    EXPECT_EQ(proxy.named("initCore")[0].section(',', 1),
        QStringLiteral("%1,{\"LINE\":%2})").arg(demoClass.vendor).arg(demoClass.lineCode));

    // The start options: the user information, compact, as the "client" member; the Chinese nickname intact.
    const QJsonObject options = QJsonDocument::fromJson(room->startRoomOptions().toUtf8()).object();
    // The client information is JSON kept as a string inside the options. Wrapping that string
    // again and comparing the whole text proves that the options have no other member and no extra
    // white space.
    const QString client = options.value("client").toString();
    EXPECT_EQ(room->startRoomOptions(),
        QString::fromUtf8(QJsonDocument(QJsonObject { { "client", client } }).toJson(QJsonDocument::Compact)));
    EXPECT_FALSE(room->startRoomOptions().contains('\n'));
    EXPECT_TRUE(client.contains(QString::fromStdString(child.userName))) << client.toStdString();
    coreMessage("CORE_INIT_SUCCESS");
    // Step 3 is skipped: this line does not wait for room information after the core is ready.
    EXPECT_EQ(room->enterStep(), 4);
    ASSERT_EQ(proxy.named("startRoom").size(), 1);
    EXPECT_TRUE(proxy.named("startRoom")[0].contains(QString::fromStdString(child.userName)));
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].code, 100);

    // Leaving ends the signalling connection before the framework is released; the core goes too.
    QSignalSpy left(room.get(), &ClassRoom::signal_leaveClassResult);
    room->form()->btnLeaveRoom->click();
    // click() runs the handler directly, so the signal must have been emitted by the time it
    // returns.
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].toBool(), true);
    EXPECT_EQ(left[0][1].toString(), "");
    // The endpoint learns of the closed connection through the network, a little after the screen
    // has left, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 0; }));
    EXPECT_FALSE(ParlixSDkWrapper::hasClient());
    EXPECT_EQ(ParlixSDkWrapper::receiver(), nullptr);
    // LeaveRoom first (it ends the client), then Uninit (whose own leave finds no client any more).
    EXPECT_EQ(qosMessages("app_call_s_leaveroom"), (QStringList { "call leaveroom", "SDK is nullptr, ignore!" }));
    EXPECT_FALSE(proxy.named("destroyCore").isEmpty());
    EXPECT_FALSE(room->isInClass());
}

TEST_F(ClassRoomDemoSchool, RefusesEveryAuthorizationButTheDemoChildrensOwn)
{
    const std::string student = children.first().studentId;
    // A second set made in the same process has the same student ids but other authorizations.
    const DemoChildren earlierStart; // the same child's sign-in of another start of the school
    // An empty authorization ends as missing data, 100 + 100 = 200. The others reach the service
    // and are refused, 101 + 100 = 201.
    const struct
    {
        std::string authorization, student, classId;
        int code;
    } cases[] = {
        { "", student, "88", 200 }, // refused before any request
        { "demo-guess", student, "88", 201 },
        { earlierStart.first().authorization, student, "88", 201 },
        { children.first().authorization, "700002", "88", 201 }, // another student's path
        { children.first().authorization, student, "404", 201 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization + " " + c.classId);
        newRoom();
        room->BeginEnterClassRoom(QStringLiteral("1v1"), QString::fromStdString(c.student),
            QString::fromStdString(c.classId), QString::fromStdString(c.authorization));
        ASSERT_TRUE(waitForResults());
        EXPECT_EQ(results[0].code, c.code);
        // A refused entry must not get as far as signalling.
        EXPECT_EQ(endpoint.connectionCount(), 0);
    }
    // Straight to the service: 401 without a child's authorization, 403 for another student's path.
    httplib::Client client("127.0.0.1", port);
    const std::string path = "/rest/classroomgw/api/learning/class/88/student/" + student + "/roomauth/browser";
    EXPECT_EQ(client.Get(path.c_str())->status, 401);
    const httplib::Headers other { { "Authorization", earlierStart.first().authorization } };
    // An authorization from another start is unknown to the service and counts as none, hence 401
    // and not 403.
    EXPECT_EQ(client.Get(path.c_str(), other)->status, 401);
    const std::string otherPath = "/rest/classroomgw/api/learning/class/88/student/700002/roomauth/browser";
    const httplib::Headers own { { "Authorization", children.first().authorization } };
    EXPECT_EQ(client.Get(otherPath.c_str(), own)->status, 403);
    // The same authorization that was refused for the other path is accepted for its own, so the
    // 403 came from the student in the path.
    EXPECT_EQ(client.Get(path.c_str(), own)->status, 200);
}
