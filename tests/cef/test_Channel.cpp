/*
 * Drives a real renderer process and checks what travels between it and the browser side. The
 * CefMessages tests start the renderer through the fixture, open a page with createBrowser(), send
 * process messages through channel_ and compare the replies picked up by take(). The CefChannel
 * tests turn to the connection itself: a second peer, and bad frames sent from either end. For the
 * bad frames the test plays the sending side with plain local sockets, which gives it control over
 * the raw bytes.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include "../../platform/cef/src/ChannelCodec.h"
#include "LocalServer.h"
#include "RendererFixture.h"
#include "cefhost/RendererChannel.h"

// Process messages both ways and tasks, on both backends.
class CefMessages : public BackendFixture
{
protected:
    QString rendererProgram() const override { return QStringLiteral(CEF_TEST_RENDERER); }
    QString extensionDirectory() const override { return QStringLiteral(CEF_TEST_EXTENSION_DIR); }
};
LUMO_BOTH_BACKENDS(CefMessages);

// The script host's private channel and its defences.
class CefChannel : public RendererFixture
{
protected:
    QString rendererProgram() const override { return QStringLiteral(CEF_TEST_RENDERER); }
};

TEST_P(CefMessages, ExtraInfoComesFirstAndMessagesTravelBothWays)
{
    // Writing indexes 3 and 4 of an empty list fills 0 to 2 with nulls, which is why entry 0 is
    // checked for VTYPE_NULL below. The gap has to survive the transfer as well.
    CefRefPtr<CefListValue> extra = CefListValue::Create();
    extra->SetString(3, "student-7");
    extra->SetBool(4, true);
    ASSERT_TRUE(start(extra));
    const QString url = writePage("page.html", R"(<script>
function answer(q) { return q + '!'; }
function broken() { throw new Error('page broke'); }
native.report('hello', 'x', 42, [1, 'y']);
</script>)");
    channel_->createBrowser(1, url);

    auto created = take("browserCreated");
    ASSERT_TRUE(created);
    CefRefPtr<CefListValue> info = created->GetArgumentList()->GetList(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetString(3).ToString(), "student-7");
    EXPECT_TRUE(info->GetBool(4));
    EXPECT_EQ(info->GetType(0), VTYPE_NULL);

    auto hello = take("hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->GetArgumentList()->GetString(0).ToString(), "x");
    EXPECT_EQ(hello->GetArgumentList()->GetInt(1), 42);
    ASSERT_TRUE(hello->GetArgumentList()->GetList(2));
    EXPECT_EQ(hello->GetArgumentList()->GetList(2)->GetString(1).ToString(), "y");

    // Nested, fractional, binary and non-ASCII values go out in one message, and the reply's whole
    // argument list is compared with what was sent. The bytes 0 and 255 are there because handling
    // binary data as text would damage them.
    CefRefPtr<CefProcessMessage> ping = CefProcessMessage::Create("ping");
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetDouble("d", 0.25);
    ping->GetArgumentList()->SetDictionary(0, dict);
    const unsigned char raw[] = { 0, 1, 2, 255 };
    ping->GetArgumentList()->SetBinary(1, CefBinaryValue::Create(raw, sizeof raw));
    ping->GetArgumentList()->SetString(2, "ünïcødé");
    channel_->sendProcessMessage(1, ping);
    auto pong = take("pong");
    ASSERT_TRUE(pong);
    EXPECT_TRUE(pong->GetArgumentList()->IsEqual(ping->GetArgumentList()));

    CefRefPtr<CefProcessMessage> call = CefProcessMessage::Create("callPage");
    call->GetArgumentList()->SetString(0, "answer");
    call->GetArgumentList()->SetString(1, "q");
    channel_->sendProcessMessage(1, call);
    auto called = take("called");
    ASSERT_TRUE(called);
    EXPECT_EQ(called->GetArgumentList()->GetString(0).ToString(), "q!");

    // The same message object is changed and sent again, so sending must leave it usable for the
    // caller. A page function that throws must still produce a reply, with the exception's text in
    // place of a result.
    call->GetArgumentList()->SetString(0, "broken");
    channel_->sendProcessMessage(1, call);
    called = take("called");
    ASSERT_TRUE(called);
    EXPECT_NE(
        called->GetArgumentList()->GetString(0).ToString().find("exception:Error: page broke"), std::string::npos);
}

TEST_P(CefMessages, TasksFromFourThreadsRunOnTheRendererThreadInOrder)
{
    ASSERT_TRUE(start());
    channel_->createBrowser(1, writePage("page.html", "<script>1</script>"));
    ASSERT_TRUE(waitForMainLoadEnd());
    // Four threads with 500 tasks each make 4 * 500 = 2000, so a lost or doubled task shows in the
    // count checked below.
    CefRefPtr<CefProcessMessage> threads = CefProcessMessage::Create("threads");
    threads->GetArgumentList()->SetInt(0, 4);
    threads->GetArgumentList()->SetInt(1, 500);
    channel_->sendProcessMessage(1, threads);
    auto tasks = take("tasks");
    ASSERT_TRUE(tasks);
    EXPECT_TRUE(tasks->GetArgumentList()->GetBool(0));
    EXPECT_TRUE(tasks->GetArgumentList()->GetBool(1));
    EXPECT_EQ(tasks->GetArgumentList()->GetInt(2), 2000);
    // The renderer is still sound after values and contexts were released on the workers.
    channel_->sendProcessMessage(1, CefProcessMessage::Create("ping"));
    EXPECT_TRUE(take("pong"));
}

TEST_F(CefChannel, SecondPeerIsRefusedAndTheFirstKeepsWorking)
{
    ASSERT_TRUE(start());
    // The renderer has to hold the connection before the second socket tries; otherwise the test's
    // own socket could become the first peer.
    ASSERT_TRUE(waitFor([&] { return channel_->isConnected(); }));
    QLocalSocket intruder;
    intruder.connectToServer(scriptChannel()->serverName());
    ASSERT_TRUE(waitFor([&] { return !refused_.empty(); }));
    // The second socket belongs to this process, so the refused pid is the test's own and not the
    // renderer's.
    EXPECT_EQ(refused_.front(), QCoreApplication::applicationPid());
    // A socket that never connected is in this state too, so the check means something only once
    // the refusal has been seen.
    EXPECT_TRUE(waitFor([&] { return intruder.state() == QLocalSocket::UnconnectedState; }));
    channel_->createBrowser(1, "about:blank");
    channel_->sendProcessMessage(1, CefProcessMessage::Create("ping"));
    EXPECT_TRUE(take("pong"));
}

// Browser side: a peer that sends a bad frame is dropped without harm.
TEST_F(CefChannel, BrowserSideClosesOnOversizedOrGarbageFrames)
{
    // The length prefix says 5 and five bytes follow, so the frame is complete and has to be
    // turned down for its content.
    const QByteArray garbage = QByteArray::fromHex("00000005") + QByteArray::fromHex("09ffffffff");
    // The prefix announces 0x100001 = 1048577 bytes, one more than the 1024 * 1024 limit set
    // below, but only 16 follow. The channel must close on the length alone and not wait for the
    // rest.
    const QByteArray oversized = QByteArray::fromHex("00100001") + QByteArray(16, 'x');
    for (const QByteArray& bad : { garbage, oversized }) {
        cefhost::RendererChannel channel;
        channel.setMaxFrameSize(1024 * 1024);
        // The peer is a socket of this same process, so the test's own pid is the one to admit.
        channel.setAllowedPeerPid(QCoreApplication::applicationPid());
        QString reason;
        QObject::connect(&channel, &cefhost::RendererChannel::disconnected, [&](const QString& r) { reason = r; });
        ASSERT_TRUE(channel.listen());
        QLocalSocket peer;
        peer.connectToServer(channel.serverName());
        ASSERT_TRUE(waitFor([&] { return channel.isConnected(); }));
        peer.write(bad);
        peer.flush();
        ASSERT_TRUE(waitFor([&] { return !reason.isEmpty(); })) << bad.toHex().constData();
        EXPECT_FALSE(channel.isConnected());
    }
}

// Renderer side: a bad frame from the browser ends the renderer normally, with the protocol-error status.
TEST_F(CefChannel, RendererEndsCleanlyOnBadFrames)
{
    // The renderer expects the extra info before anything else. The first three cases begin with a
    // valid info frame to get past that step; the fourth sends a well-formed control frame in its
    // place and has to fail there.
    cefhost::ChannelMessage info;
    info.kind = cefhost::ChannelMessage::ExtraInfo;
    info.arguments = CefListValue::Create();
    const QByteArray infoFrame = cefhost::ChannelCodec::encode(info);
    cefhost::ChannelMessage control;
    control.kind = cefhost::ChannelMessage::Control;
    control.name = "CreateBrowser";
    control.arguments = CefListValue::Create();
    const QByteArray controlFirst = cefhost::ChannelCodec::encode(control);
    // Against the limit of 2048 passed on the command line, 0x801 = 2049 is one byte too many. The
    // other prefixes match the number of bytes after them, so those frames fail for their content
    // or order and not for their size.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "oversized", infoFrame + QByteArray::fromHex("00000801") + QByteArray(2049, 'x') },
        { "garbage", infoFrame + QByteArray::fromHex("000000030102ff") },
        { "bad value tag", infoFrame + QByteArray::fromHex("0000000e020000000100000000000000016e") },
        { "not extra info first", controlFirst },
    };
    for (const auto& c : cases) {
        QLocalServer server;
        // Qt applies the socket options when listening starts, so they must be set before
        // listen().
        server.setSocketOptions(QLocalServer::UserAccessOption);
        // The pid and the case label keep the names apart between test processes and loop rounds.
        // removeServer() clears a socket that a crashed run with the same name may have left
        // behind and that would make listen() fail.
        const QString name = QStringLiteral("cef-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(c.what);
        QLocalServer::removeServer(name);
        ASSERT_TRUE(server.listen(name));
        QProcess renderer;
        renderer.start(CEF_TEST_RENDERER, { "--type=renderer", "--lumo-channel=" + name, "--lumo-max-frame=2048" });
        ASSERT_TRUE(renderer.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); })) << c.what;
        QLocalSocket* socket = server.nextPendingConnection();
        socket->write(c.bytes);
        socket->flush();
        ASSERT_TRUE(waitFor([&] { return renderer.state() == QProcess::NotRunning; })) << c.what;
        // NormalExit rules out a crash, which must not pass for an orderly refusal of the frame.
        EXPECT_EQ(renderer.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(renderer.exitCode(), 2) << c.what;
    }
}

// The pages' cookies, local storage and cache stay in the web context's folders, which only their owner may enter.
TEST_P(CefMessages, PageDataStaysInOwnerOnlyFolders)
{
    if (!webkit())
        GTEST_SKIP() << "the script host keeps no page data";
    LocalServer server;
    LocalServer::Reply page;
    page.headers["Content-Type"] = "text/html";
    // Max-Age makes this a persistent cookie; a session cookie need not reach the cookie file that
    // the last check looks for.
    page.headers["Set-Cookie"] = "lesson=1; Max-Age=3600";
    page.body = "<script>localStorage.setItem('k', 'v'); native.report('stored', localStorage.getItem('k'));</script>";
    server.setReply("GET", "/store", page);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(start());
    channel_->createBrowser(1, QString::fromStdString(server.baseUrl() + "/store"));
    auto stored = take("stored");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetArgumentList()->GetString(0).ToString(), "v");
    channel_->stop(3000);
    const QString base = dir_.filePath("web");
    int folders = 0;
    for (const QString& folder : QStringList { base, base + "/data", base + "/cache" }) {
        ++folders;
        // The mask keeps the read and execute bits of group and others; on a directory the execute
        // bit is the right to enter it. Mode 0700 leaves nothing and passes, 0750 leaves two group
        // bits and fails.
        EXPECT_EQ(
            QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions())
            << folder.toStdString();
    }
    EXPECT_EQ(folders, 3);
    // The database may be written later than the page's report, so the test waits for the file
    // instead of looking once.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(base + "/data/cookies.sqlite"); }, 5000));
}
