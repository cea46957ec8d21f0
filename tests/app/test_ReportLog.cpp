/*
 * Calls the reportLog functions and checks both places a report ends up in: the local log, read
 * back from its file, and the analytics outbox. The fixture holds a TempHome and silences debug
 * messages while a test runs. Expectations compare whole lists, so a test depends on starting with
 * no log lines or events from the one before.
 */
#include "AnalyticsOutbox.h"
#include "CLocalLog.h"
#include "TempHome.h"
#include "reportLog.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The null check covers a message that arrives before SetUp has stored the handler returned by
// qInstallMessageHandler.
void dropDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

class ReportLogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_previousHandler = qInstallMessageHandler(dropDebug); }
    void TearDown() override
    {
        // Done while dropDebug is still installed and home still exists, since members are
        // destroyed only after TearDown.
        CLocalLog::PureInstance();
        qInstallMessageHandler(g_previousHandler);
    }

    // The texts of the log lines written so far, without their time prefix.
    QStringList logTexts()
    {
        QFile f(CLocalLog::ShareInstance()->logPathFileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // The pattern serves only for its length: 19 characters, the width of a zero-padded stamp
        // with its space.
        for (QString& line : lines)
            line = line.mid(QStringLiteral("MM/dd hh:mm:ss_zzz ").size());
        return lines;
    }

    TempHome home;
};

TEST_F(ReportLogTest, QosLogsAndSendsTheEvent)
{
    reportLog::qos("app_init", "1");
    EXPECT_EQ(logTexts(), QStringList { "qos event_id=app_init, msg=1" });
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, "qos");
    EXPECT_EQ(events[0].event, "app_init");
    EXPECT_EQ(events[0].message, "1");
}

TEST_F(ReportLogTest, PlaceholdersInTheEventIdStayAsTheyAre)
{
    // Filling a template with two chained arg() calls would also replace the %2 inside the id and
    // log app_m%1.
    reportLog::qos("app_%2", "m%1");
    EXPECT_EQ(logTexts(), QStringList { "qos event_id=app_%2, msg=m%1" });
}

TEST_F(ReportLogTest, ShorthandsUseTheirIdsAndCutAtNul)
{
    const struct
    {
        std::function<void(const QString&)> call;
        const char* id;
    } cases[] = {
        { reportLog::localUIClicked, "app_click" },
        { reportLog::slotHit, "app_ui_slot" },
        { reportLog::appLog, "app_ui_log" },
    };
    // The explicit length 7 takes in the NUL and the four letters after it; without it the
    // conversion itself would stop at "ok" and the cut would go untested.
    const QString withNul = QString::fromUtf8("ok\0lost", 7);
    for (const auto& c : cases)
        c.call(withNul);

    QStringList expectedLog;
    for (const auto& c : cases)
        expectedLog << QString("qos event_id=%1, msg=ok").arg(c.id);
    EXPECT_EQ(logTexts(), expectedLog);
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].event, cases[i].id);
        EXPECT_EQ(events[i].message, "ok");
    }
}

TEST_F(ReportLogTest, MapLogsFieldsInKeyOrderAndSendsThemWithTheirCount)
{
    // The caller's own "event" entry is overwritten by the event id, so three fields stay three.
    // With an empty id no such field is added: the count is 2 for a and b, and 0 for an empty map.
    reportLog::map({ { "zeta", "26" }, { "alpha", "1" }, { "event", "replaced" } }, "app_map");
    reportLog::map({ { "b", "2" }, { "a", "1" } }, QString());
    reportLog::map({}, QString());

    EXPECT_EQ(logTexts(),
        (QStringList { "qos event=app_map, map=alpha:1, event:app_map, zeta:26, ", "qos event=, map=a:1, b:2, ",
            "qos event=, map=" }));
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].kind, "map");
    EXPECT_EQ(
        events[0].fields, (QMap<QString, QString> { { "alpha", "1" }, { "event", "app_map" }, { "zeta", "26" } }));
    EXPECT_EQ(events[0].count, 3);
    EXPECT_EQ(events[1].fields, (QMap<QString, QString> { { "a", "1" }, { "b", "2" } }));
    EXPECT_EQ(events[1].count, 2);
    EXPECT_TRUE(events[2].fields.isEmpty());
    EXPECT_EQ(events[2].count, 0);
}

TEST_F(ReportLogTest, MapValueIsCutAtNul)
{
    reportLog::map({ { "k", QString::fromUtf8("before\0after", 12) } }, "app_nul");
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].fields.value("k"), "before");
    EXPECT_EQ(events[0].count, 2);
}
