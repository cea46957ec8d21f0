/*
 * Sends events through the C analytics calls and reads them back from the outbox file, mostly as
 * parsed events and once as raw bytes. Each test creates its TempHome before the first call, and
 * the exact event counts rely on starting with an empty outbox. The single-threaded tests cover
 * the format, odd texts and a link in the outbox's place. The last two let threads and then forked
 * processes write at once; they read only after all writers have ended, and a torn, lost or
 * doubled line breaks their counts.
 */
#include "AnalyticsOutbox.h"
#include "TempHome.h"

#include <browla/BrowlaApi.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray rawOutbox()
{
    QFile f(analyticsOutboxPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BrowlaAnalytics, QosAndMapLinesParseBack)
{
    TempHome home;
    // Taken just before and after the calls, so the recorded time has to lie between them in
    // milliseconds since the epoch.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Browla_SC("app_init", "1");
    const char* keys[] = { "zeta", "alpha", "event" };
    const char* values[] = { "1", "two", "app_map" };
    Browla_SC_KeyValues(keys, values, 3);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].kind, "qos");
    EXPECT_EQ(events[0].event, "app_init");
    EXPECT_EQ(events[0].message, "1");
    EXPECT_EQ(events[0].pid, getpid());
    EXPECT_GE(events[0].time, before);
    EXPECT_LE(events[0].time, after);
    EXPECT_EQ(events[1].kind, "map");
    EXPECT_EQ(events[1].count, 3);
    // A QMap sorts its keys, so this comparison says nothing about the order of the fields; the
    // raw line below does.
    const QMap<QString, QString> expected { { "zeta", "1" }, { "alpha", "two" }, { "event", "app_map" } };
    EXPECT_EQ(events[1].fields, expected);

    // One compact line per event; fields keep the given order.
    const QByteArray raw = rawOutbox();
    EXPECT_EQ(raw.count('\n'), 2);
    EXPECT_TRUE(raw.contains(R"("fields":{"zeta":"1","alpha":"two","event":"app_map"},"count":3})")) << raw.constData();
    EXPECT_TRUE(raw.startsWith(R"({"time":)")) << raw.constData();
    // Qt's permission flags use one hex digit per class of user, 0x0070 for the group and 0x0007
    // for others, so the mask is hexadecimal and not an octal mode.
    EXPECT_EQ(QFile::permissions(analyticsOutboxPath()) & 0x0077, 0); // owner only
}

TEST(BrowlaAnalytics, ALinkAsTheOutboxIsRefusedAndItsTargetUntouched)
{
    TempHome home;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/kept.txt";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // The folder must exist before the link can be made in it. The outbox must not exist yet, as
    // QFile::link does not replace a file.
    QDir().mkpath(QFileInfo(analyticsOutboxPath()).path());
    ASSERT_TRUE(QFile::link(target, analyticsOutboxPath()));
    testing::internal::CaptureStderr();
    Browla_SC("app_init", "1");
    // A second event shows that the refusal holds for later calls too.
    Browla_SC("app_init", "2");
    const std::string err = testing::internal::GetCapturedStderr();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
    EXPECT_TRUE(QFileInfo(analyticsOutboxPath()).isSymLink());
    EXPECT_NE(err.find("analytics: refusing the link at"), std::string::npos) << err;
}

TEST(BrowlaAnalytics, TextsNeedingEscapesSurviveAsOneLine)
{
    TempHome home;
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so "\x9fe" would be read as one number. The "b" in the texts below is split off for
    // the same reason.
    const QString tricky = QString::fromUtf8("say \"hi\"\\\n\ttab\x01 Gr\xc3\xbc\xc3\x9f"
                                             "e \xe4\xbd\xa0\xe5\xa5\xbd");
    const QByteArray utf8 = tricky.toUtf8();
    Browla_SC("app_text", utf8.constData());
    // The byte 0xff never occurs in UTF-8. It has to come back as U+FFFD, the bytes ef bf bd, with
    // the letters around it kept.
    Browla_SC("app_bad_utf8",
        "a\xff"
        "b");
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].message, tricky);
    EXPECT_EQ(events[1].kind, "qos");
    EXPECT_EQ(events[1].message,
        QString::fromUtf8("a\xef\xbf\xbd"
                          "b"));
}

TEST(BrowlaAnalytics, NullTextsBecomeEmpty)
{
    TempHome home;
    Browla_SC(nullptr, nullptr);
    const char* keys[] = { "k1", nullptr };
    const char* values[] = { nullptr, "v2" };
    // Each pair has one null side: the first becomes key "k1" with an empty value, the second an
    // empty key with value "v2".
    Browla_SC_KeyValues(keys, values, 2);
    Browla_SC_KeyValues(nullptr, nullptr, 0);
    // A negative count is taken as 0 although the arrays hold entries, and the event is still
    // written.
    Browla_SC_KeyValues(keys, values, -3);

    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].kind, "qos");
    EXPECT_EQ(events[0].event, "");
    EXPECT_EQ(events[0].message, "");
    const QMap<QString, QString> expected { { "k1", "" }, { "", "v2" } };
    EXPECT_EQ(events[1].fields, expected);
    EXPECT_EQ(events[1].count, 2);
    for (int i : { 2, 3 }) {
        EXPECT_EQ(events[i].kind, "map");
        EXPECT_TRUE(events[i].fields.isEmpty());
        EXPECT_EQ(events[i].count, 0);
    }
}

TEST(BrowlaAnalytics, ManyThreadsWriteWholeLines)
{
    TempHome home;
    constexpr int kThreads = 8;
    constexpr int kEvents = 200;
    const std::string padding(600, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it. The padding can be
        // shared by reference, as the threads are joined before it goes away.
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kEvents; ++i) {
                const std::string msg = std::to_string(t) + ":" + std::to_string(i) + ":" + padding;
                Browla_SC("app_thread", msg.c_str());
            }
        });
    }
    for (auto& th : threads)
        th.join();

    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), kThreads * kEvents);
    QSet<QString> seen;
    for (const OutboxEvent& e : events) {
        ASSERT_EQ(e.kind, "qos") << e.message.left(200).toStdString();
        // Keeps the first two parts, "3:17" from "3:17:ppp...". With 8 threads of 200 events, 1600
        // different values mean that none was lost or written twice.
        seen.insert(e.message.section(':', 0, 1));
    }
    EXPECT_EQ(seen.size(), kThreads * kEvents);
}

TEST(BrowlaAnalytics, SeveralProcessesAppendAtOnce)
{
    TempHome home;
    constexpr int kChildren = 4;
    constexpr int kEvents = 200;
    // The pipe serves as a starting gate: nothing is written to it, and a read returns at end of
    // file once the last write end is closed.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Without this the child's own copy of the write end would keep its read waiting
            // forever.
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1); // returns when the parent opens the gate
            const std::string padding(5000, 'c');
            for (int i = 0; i < kEvents; ++i) {
                const std::string msg = std::to_string(i) + ":" + padding;
                const char* keys[] = { "child", "i" };
                const std::string childText = std::to_string(c);
                const std::string index = std::to_string(i);
                const char* values[] = { childText.c_str(), index.c_str() };
                // Long qos lines of over 5000 characters alternate with short map lines, 100 of
                // each per child, so appends of very different length meet.
                if (i % 2)
                    Browla_SC("app_child", msg.c_str());
                else
                    Browla_SC_KeyValues(keys, values, 2);
            }
            // Ends the child without running destructors or exit handlers, so its copy of the
            // temporary home is not cleaned up under the others and it does not go on into the
            // remaining tests.
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]); // all children start together
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const QList<OutboxEvent> events = readAnalyticsOutbox();
    ASSERT_EQ(events.size(), kChildren * kEvents);
    // Counts by the pid written in the event, which must be that of the child and not one
    // remembered from before the fork.
    QMap<qint64, int> perChild;
    for (const OutboxEvent& e : events) {
        ASSERT_TRUE(e.kind == "qos" || e.kind == "map") << e.message.left(200).toStdString();
        ++perChild[e.pid];
    }
    ASSERT_EQ(perChild.size(), kChildren);
    for (pid_t pid : children)
        EXPECT_EQ(perChild.value(pid), kEvents);
}
