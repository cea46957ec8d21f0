// The help desk against a local gateway on 127.0.0.1 as the "learning" service.
#include "CConfigJson.h"
#include "CLocalLog.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "ClassroomService.h"
#include "ClassroomUiResources.h"
#include "DemoChildren.h"
#include "DialogClassHelp.h"
#include "DialogClassHelpResolved.h"
#include "DialogClassHelpSended.h"
#include "DialogMessageBox.h"
#include "HelpButtonIssue.h"
#include "HelpService.h"
#include "LocalServer.h"
#include "NetRequestData.h"
#include "ParseJson.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"
#include "Ui_ClassHelp.h"
#include "Ui_ClassHelpSended.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

using signallingtest::waitUntil;

namespace {

// Drives the help desk through its real widgets and real HTTP, and checks the popups, the shared
// help record, the requests the server saw and the log. The fixture writes a temporary
// configuration naming the local server as the learning service, then builds a manager over a
// screen, a button and the record. A test sets the record or clicks issues, waits for the reply to
// change it, and then reads which popups are open. Statuses seen here are -1 at the start, 1 for
// an open request, 0 for resolved and 2 for cancelled. One test replaces the canned replies with
// the demo school's own service.
const std::string kRequestPath = "/rest/classroomgw/api/learning/help/class/4242/status/StudentHavingProblem";
const std::string kCancelPath = "/rest/classroomgw/api/learning/help/class/4242/status/StudentCancel";

// Builds a canned answer with an empty JSON object as its body; a delay holds the reply back so a
// test can look at the state in between.
LocalServer::Reply reply(int status, int delayMs = 0)
{
    LocalServer::Reply r;
    r.status = status;
    r.body = "{}";
    r.delayMs = delayMs;
    return r;
}

ClassHelpIssue issue(int id, const QString& text)
{
    ClassHelpIssue i;
    i.id = id;
    i.cnIssue = text;
    return i;
}

std::string param(const LocalServer::Request& r, const std::string& key)
{
    const auto it = r.params.find(key);
    return it == r.params.end() ? "<none>" : it->second;
}

std::string header(const LocalServer::Request& r, const std::string& key)
{
    const auto it = r.headers.find(key);
    return it == r.headers.end() ? "<none>" : it->second;
}

class HelpManager : public ::testing::Test
{
protected:
    // The server has to be running before the configuration is written, because its base URL goes
    // into that file. The manager comes last, once the address, the screen and the button exist.
    void SetUp() override
    {
        ClassroomUiResources::init();
        ClassRoomClock::setForTests(nullptr, 0.01);
        ASSERT_TRUE(server.start());
        pointLearningAt(server.baseUrl(), "lumo_help_test");

        screen.setGeometry(0, 0, 1000, 600);
        helpButton = new QPushButton(&screen);
        helpButton->setGeometry(900, 10, 50, 50);
        screen.show();
        manager = new ClassHelpManager(&screen, helpButton, help);
        manager->setClassRoomInfo("u1", "4242", "Bearer help-token");
        manager->setHelpIssueList({ { "声音", { issue(3, "听不到老师"), issue(7, "老师听不到我") } },
            { "画面", { issue(5, "看不到老师") } } });
    }
    // Runs while the members still exist, so events already posted are delivered to live objects.
    // The process-wide state (configuration path, cached address, class ids, clock) is then put
    // back, or the next test would inherit this one's.
    void TearDown() override
    {
        signallingtest::deliverPosted();
        CLocalLog::PureInstance();
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
        resetClassRoomHelpDomain();
        NetRequestData::setClassRoomIds(QString(), QString());
        ClassRoomClock::reset();
    }

    // Can be called again within a test to change the server or the app name. Each call rewrites
    // the same file and then drops what was derived from the old one.
    void pointLearningAt(const std::string& base, const QString& app)
    {
        const QString config = home.path() + "/config.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"app": "%1", "version": "3.5.1", "service": {"learning": "%2"}})")
                       .arg(app, QString::fromStdString(base))
                       .toUtf8());
        // Closed before the path is handed over, so that the buffered text is on disk when the
        // configuration is read.
        file.close();
        CConfigJson::setConfigPathForTest(config);
        CConfigJson::PureInstance();
        resetClassRoomHelpDomain(); // the cached address belongs to another configuration
        NetRequestData::setClassRoomIds(QString(), QString()); // public parameters from this one
    }

    // Finds a button by its "id" property at any depth below the issue list. It gives null for an
    // id that has no button, and the callers use the result unchecked, so they must ask for ids in
    // the catalogue.
    HelpButtonIssue* issueButton(int id) const
    {
        for (HelpButtonIssue* b : manager->issueList()->findChildren<HelpButtonIssue*>()) {
            if (b->property("id").toInt() == id)
                return b;
        }
        return nullptr;
    }

    // Which popups are open: issue list, sent list, resolved, cancelled.
    QString open() const
    {
        QStringList names;
        if (manager->issueList()->isVisible())
            names << "issues";
        if (manager->sentList()->isVisible())
            names << "sent";
        if (manager->resolvedNotice()->isVisible())
            names << "resolved";
        if (manager->cancelledNotice()->isVisible())
            names << "cancelled";
        // Names are joined in a fixed order, so comparing with "sent" also proves that the other
        // three are closed; with none open the result is empty.
        return names.join(',');
    }

    QString logText() const
    {
        QFile file(CLocalLog::ShareInstance()->logPathFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    size_t requestsTo(const std::string& path) const
    {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.path == path;
        return n;
    }

    // Ticks 7 and then 3 in the open issue list and sends them.
    void sendSevenAndThree()
    {
        // Needs a record whose status opens the issue list, such as the initial -1. The ticks go
        // in descending order so that the tests can tell sorted ids from click order.
        manager->showUI();
        issueButton(7)->click();
        issueButton(3)->click();
        manager->issueList()->form()->pushButtonSendHelp->click();
    }

    TempHome home;
    // Declared before the screen, so it is destroyed after it: members go in reverse order.
    LocalServer server;
    QWidget screen;
    QPushButton* helpButton = nullptr;
    // Shared with the manager: tests change it and then call refreshStudentHelpStatus or showUI,
    // and a successful request writes its outcome here.
    Tobrin_Help_Impl help;
    ClassHelpManager* manager = nullptr;
};

} // namespace

TEST_F(HelpManager, SendingPostsTheTickedIssuesAndShowsTheSentList)
{
    server.setReply("POST", kRequestPath, reply(200));
    sendSevenAndThree();
    // Looked at before any waiting: the click itself disables the button, not the reply.
    EXPECT_FALSE(manager->issueList()->form()->pushButtonSendHelp->isEnabled()) << "sending";
    ASSERT_TRUE(waitUntil([&] { return help.status == 1; }));

    ASSERT_EQ(server.requests().size(), 1u);
    const LocalServer::Request r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kRequestPath);
    // Ticked as 7 and then 3, sent as 3,7: the ids travel in a map ordered by key.
    EXPECT_EQ(param(r, "issue"), "3,7");
    EXPECT_EQ(param(r, "status"), "StudentHavingProblem");
    EXPECT_EQ(param(r, "app"), "lumo_help_test") << "among the public parameters";
    EXPECT_EQ(header(r, "Authorization"), "Bearer help-token");
    EXPECT_EQ(header(r, "Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    EXPECT_EQ(body.value("status").toString(), "StudentHavingProblem");
    // The same ids go out twice, as a comma-separated query parameter and here as an array of JSON
    // numbers.
    EXPECT_EQ(body.value("issue").toArray(), QJsonArray({ 3, 7 }));
    EXPECT_TRUE(body.value("classId").isDouble());
    EXPECT_EQ(body.value("classId").toInt(), 4242);
    EXPECT_TRUE(body.contains("ua"));

    EXPECT_EQ(help.issues, (QMap<int, QString> { { 3, "听不到老师" }, { 7, "老师听不到我" } }));
    EXPECT_EQ(open(), "sent");
    EXPECT_EQ(manager->sentList()->listLayout()->count(), 4);
    EXPECT_TRUE(manager->issueList()->selection().isEmpty());
    EXPECT_TRUE(logText().contains("sendRequestHelp success!"));
    EXPECT_EQ(signallingtest::qosMessages("app_click"), QStringList { "send_help" });
}

TEST_F(HelpManager, AFailedRequestOnlyLogsAndLeavesTheListIdle)
{
    server.setReply("POST", kRequestPath, reply(500));
    int results = 0;
    QObject::connect(manager, &ClassHelpManager::signal_sendRequestHelpResult, [&](bool ok, QMap<int, QString> ids) {
        EXPECT_FALSE(ok);
        // The signal still carries the ids that were tried, although the list's own selection is
        // cleared.
        EXPECT_EQ(ids.keys(), (QList<int> { 3, 7 }));
        ++results;
    });
    sendSevenAndThree();
    ASSERT_TRUE(waitUntil([&] { return results == 1; }));
    // Still the initial value: a failed send leaves the record as it was, so the issue list stays
    // the popup to show.
    EXPECT_EQ(help.status, -1);
    EXPECT_TRUE(help.issues.isEmpty());
    EXPECT_EQ(manager->issueList()->helpStatus(), 0);
    EXPECT_TRUE(manager->issueList()->selection().isEmpty());
    EXPECT_FALSE(issueButton(3)->isChecked());
    EXPECT_FALSE(issueButton(7)->isChecked());
    EXPECT_FALSE(manager->issueList()->form()->pushButtonSendHelp->isEnabled());
    EXPECT_EQ(open(), "issues");
    EXPECT_TRUE(logText().contains("sendRequestHelp failed! code:500, msg=")) << logText().toStdString();
}

TEST_F(HelpManager, AnEmptySelectionSendsNothing)
{
    signallingtest::DebugCapture debug;
    int failures = 0;
    QObject::connect(manager, &ClassHelpManager::signal_sendRequestHelpResult,
        [&](bool ok, QMap<int, QString>) { failures += !ok; });
    manager->slot_sendHelpToServer({});
    // Counted straight after the call, with no wait: an empty selection is refused synchronously.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(debug.contains("sendRequestHelp: ids is null!"));
    EXPECT_EQ(manager->issueList()->helpStatus(), 0);
    // Gives anything queued by the call a chance to run before the server is checked for requests.
    signallingtest::deliverPosted();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HelpManager, BodyIsUtf8AndTheClassIdStaysOnePathSegment)
{
    pointLearningAt(server.baseUrl(), QStringLiteral("课堂"));
    manager->setClassRoomInfo("u1", "12/../34 x", "Bearer help-token");
    // The wildcard answers whatever path arrives, so that the path is judged by the assertion
    // below and not by a missing reply.
    server.setReply("POST", "*", reply(200));
    sendSevenAndThree();
    ASSERT_TRUE(waitUntil([&] { return help.status == 1; }));
    ASSERT_EQ(server.requests().size(), 1u);
    const LocalServer::Request r = server.requests().front();
    // Sent as "12%2F..%2F34%20x": not a way into another path.
    EXPECT_EQ(r.path, "/rest/classroomgw/api/learning/help/class/12/../34 x/status/StudentHavingProblem");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    EXPECT_EQ(body.value("app").toString(), QStringLiteral("课堂"));
    // The id "12/../34 x" is not a number, so the body carries 0 while the path keeps the full
    // text.
    EXPECT_EQ(body.value("classId").toInt(), 0);
}

TEST_F(HelpManager, CancellingAsksFirstAndCountsDownWithoutOpeningAPopup)
{
    // The delay of 150 ms keeps the request pending long enough to see the cancel button disabled.
    server.setReply("POST", kCancelPath, reply(200, 150));
    help.status = 1;
    help.issues = { { 3, "听不到老师" }, { 7, "老师听不到我" } };
    // Seeing status 1 arms both notices, which the count-down after the cancel relies on.
    manager->refreshStudentHelpStatus();
    manager->showUI();
    ASSERT_EQ(open(), "sent");

    QPushButton* cancel = manager->sentList()->form()->pushButtonCancelHelp;
    EXPECT_EQ(manager->cancelConfirmation(), nullptr);
    // Issue 5 is not in the record; it is used to show that the second question replaces the ids
    // of the first.
    manager->slot_cancelHelpToServer({ { 5, "看不到老师" } });
    DialogMessageBox* box = manager->cancelConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findChild<QLabel*>("label_first")->text(), "确定取消本次请求？");
    EXPECT_EQ(box->findChild<QPushButton*>("btn_left")->text(), "确定");
    EXPECT_EQ(box->findChild<QPushButton*>("btn_right")->text(), "再想想");
    box->findChild<QPushButton*>("btn_right")->click(); // think again
    // Declining only hides the box. It is kept and used again, which the pointer comparison below
    // confirms.
    EXPECT_FALSE(box->isVisible());

    cancel->click(); // the same box, with the latest ids
    EXPECT_EQ(manager->cancelConfirmation(), box);
    EXPECT_EQ(_mapString_mapInt(box->property("ids").toMap()), help.issues);
    manager->closeAllWindowByKillFocus(); // no bubble open when the result comes
    box->findChild<QPushButton*>("btn_left")->click();
    EXPECT_FALSE(cancel->isEnabled()) << "until the reply";
    ASSERT_TRUE(waitUntil([&] { return help.status == 2; }));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(help.issues.isEmpty());

    ASSERT_EQ(server.requests().size(), 1u) << "nothing for the first box";
    const LocalServer::Request r = server.requests().front();
    EXPECT_EQ(r.path, kCancelPath);
    EXPECT_EQ(param(r, "issue"), "3,7");
    EXPECT_EQ(param(r, "status"), "StudentCancel");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    EXPECT_EQ(body.value("status").toString(), "StudentCancel");

    // The count-down runs although the notice is hidden, so a notice nobody opened still expires.
    EXPECT_TRUE(manager->cancelledNotice()->isCounting());
    EXPECT_EQ(manager->cancelledNotice()->count(), 5) << "no tick can have run since the reply";
    EXPECT_EQ(open(), "") << "a status change opens nothing while every bubble is closed";
    ASSERT_TRUE(waitUntil([&] { return !manager->cancelledNotice()->isCounting(); }));
    signallingtest::deliverPosted();
    EXPECT_EQ(open(), "") << "nor does the end of the count-down";
    manager->showUI(); // the next help click
    EXPECT_EQ(open(), "issues");
    EXPECT_EQ(signallingtest::qosMessages("app_click"), (QStringList { "cancle_send_help", "cancle_send_help" }));
    EXPECT_TRUE(logText().contains("sendCancelHelp success!"));
}

TEST_F(HelpManager, AFailedCancelKeepsTheRequestOpen)
{
    server.setReply("POST", kCancelPath, reply(503));
    help.status = 1;
    help.issues = { { 3, "听不到老师" } };
    bool done = false;
    QObject::connect(manager, &ClassHelpManager::signal_sendCancelHelpResult, [&](bool ok) {
        EXPECT_FALSE(ok);
        done = true;
    });
    // Called directly, which skips the confirmation box and tests only the request and its
    // failure.
    manager->sendCancelHelp(help.issues);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The request still counts as open and the button works again, so the student can retry the
    // cancel.
    EXPECT_EQ(help.status, 1);
    EXPECT_TRUE(manager->sentList()->form()->pushButtonCancelHelp->isEnabled());
    EXPECT_TRUE(logText().contains("sendCancelHelp failed! code:503, msg="));
}

TEST_F(HelpManager, ShowUIOpensThePopupOfTheStatus)
{
    // Statuses 0 and 2 show their notice only while it has count left: 0 armed gives "resolved", 0
    // run down gives "issues". Status 1 shows the sent list without needing a notice, and an
    // unknown status such as 7 falls back to the issue list even when both are armed.
    const struct
    {
        int status;
        bool armed; // both notices reset to 5
        QString open;
    } cases[] = {
        { -1, false, "issues" },
        { 1, false, "sent" },
        { 0, true, "resolved" },
        { 0, false, "issues" },
        { 2, true, "cancelled" },
        { 2, false, "issues" },
        { 7, true, "issues" },
    };
    for (const auto& c : cases) {
        // Each case starts with everything closed, so a popup left by the previous one cannot
        // satisfy the check.
        manager->closeAllWindowByKillFocus();
        for (DialogClassHelpResolved* notice : { manager->resolvedNotice(), manager->cancelledNotice() }) {
            if (c.armed)
                notice->resetCountRef();
            else if (notice->count() > 0) {
                // A notice is disarmed by letting it count down to the end. One already at zero is
                // skipped, as there is nothing left to run.
                notice->startCountTimer();
                waitUntil([&] { return !notice->isCounting(); });
            }
        }
        help.status = c.status;
        manager->showUI();
        EXPECT_EQ(open(), c.open) << c.status << " armed " << c.armed;
    }
}

TEST_F(HelpManager, AResolvedReportOpensNothingAndTheOpenNoticeEndsAsTheIssueList)
{
    help.status = 1;
    help.issues = { { 3, "听不到老师" } };
    manager->refreshStudentHelpStatus(); // a request seen open arms both notices
    EXPECT_EQ(open(), "");
    help.status = 0;
    help.issues.clear();
    manager->refreshStudentHelpStatus();
    EXPECT_EQ(open(), "");
    EXPECT_TRUE(manager->resolvedNotice()->isCounting());
    manager->showUI(); // a help click within the count-down
    EXPECT_EQ(open(), "resolved");
    ASSERT_TRUE(waitUntil([&] { return !manager->resolvedNotice()->isCounting(); }));
    // An open notice hands over to the issue list when its count ends; a closed one, as in the
    // cancel test, opens nothing.
    EXPECT_EQ(open(), "issues");
}

TEST_F(HelpManager, AResolvedReportNeverSeenOpenGivesTheIssueList)
{
    help.status = 0;
    manager->refreshStudentHelpStatus();
    // No refresh ever saw status 1 here, so the notice was not armed and the resolved report has
    // nothing to count.
    EXPECT_FALSE(manager->resolvedNotice()->isCounting());
    manager->showUI();
    EXPECT_EQ(open(), "issues");
    EXPECT_FALSE(manager->resolvedNotice()->isCounting());
}

TEST_F(HelpManager, ClearInfoForgetsTheClassAndClosesEverything)
{
    help.status = 1;
    help.issues = { { 3, "听不到老师" } };
    manager->showUI();
    // Leaves the confirmation box open and, with the next line, a cancel status on the sent list,
    // so that clearInfo has both to undo.
    manager->slot_cancelHelpToServer(help.issues);
    manager->sentList()->setCancelStatus(1);
    manager->clearInfo();
    EXPECT_EQ(open(), "");
    EXPECT_FALSE(manager->cancelConfirmation()->isVisible());
    EXPECT_TRUE(manager->sentList()->form()->pushButtonCancelHelp->isEnabled());
    EXPECT_TRUE(manager->catalogue().empty());
    EXPECT_TRUE(manager->classId().isEmpty());
    EXPECT_EQ(help.status, 1) << "the screen's record is not the manager's to change";
}

TEST_F(HelpManager, TheDemoSchoolRecordsTheRequestAndReportsItResolved)
{
    HelpService::Settings settings;
    // With -1 the request stays open while the sent list is checked; the later change to 0 makes
    // the school report it as resolved.
    settings.resolveAfterMs = -1;
    HelpService school(DemoChildren::shared(), settings);
    httplib::Server http;
    school.registerOn(http);
    // Binding comes before the serving thread starts, because the chosen port is needed for the
    // configuration.
    const int port = http.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { http.listen_after_bind(); });
    pointLearningAt("http://127.0.0.1:" + std::to_string(port), "lumo_help_test");
    const std::string classId = ClassroomService::ownLineClass().classId;
    manager->setClassRoomInfo(QString::fromStdString(DemoChildren::shared().first().studentId),
        QString::fromStdString(classId), QString::fromStdString(DemoChildren::shared().first().authorization));
    std::map<QString, std::vector<ClassHelpIssue>> catalogue;
    ASSERT_TRUE(ParseJson::parseHelpIssueFromJson(QByteArray::fromStdString(HelpService::catalogueJson()), catalogue));
    // Replaces the fixture's catalogue with the school's, which must also hold issues 3 and 7 for
    // the clicks below to find their buttons.
    manager->setHelpIssueList(catalogue);

    sendSevenAndThree();
    EXPECT_TRUE(waitUntil([&] { return help.status == 1; }));
    EXPECT_EQ(open(), "sent");
    EXPECT_EQ(school.studentHelp(classId).issues, (std::vector<int> { 3, 7 }));

    // The staff resolve it; what the class-events poll hands over.
    school.setResolveAfterMs(0);
    TobrinQueryResult poll;
    ASSERT_TRUE(ParseJson::parseTobrinQueryFromJson(
        QByteArray::fromStdString(R"({"help":)" + school.helpJson(classId) + "}"), poll));
    EXPECT_EQ(poll.studentHelp.status, 0);
    // Assigned into the fixture's record, which the manager reads on the refresh. As the sent list
    // is open, the refresh switches to the notice, whereas a closed desk would stay closed.
    help = poll.studentHelp;
    manager->refreshStudentHelpStatus();
    EXPECT_EQ(open(), "resolved");
    EXPECT_TRUE(waitUntil([&] { return open() == "issues"; }));
    // Stopping comes first: the thread is blocked serving until then, and join would wait forever.
    http.stop();
    serving.join();
}

TEST(HelpManagerParts, IssueMapsRideInAVariantMap)
{
    const QMap<int, QString> ids { { 3, "听不到" }, { 12, "卡" } };
    const QMap<QString, QVariant> carried = _mapInt_mapString(ids);
    // The carried keys are strings and sort as text, so "12" comes before "3"; converting back
    // restores the numeric order 3, 12.
    EXPECT_EQ(carried.keys(), (QStringList { "12", "3" }));
    EXPECT_EQ(carried.value("12").toString(), "卡");
    EXPECT_EQ(_mapString_mapInt(carried), ids);
    EXPECT_TRUE(_mapString_mapInt({}).isEmpty());
}
