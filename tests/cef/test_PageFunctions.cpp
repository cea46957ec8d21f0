/*
 * Runs page scripts that call the functions on window.native and compares what both sides saw. The
 * scripts hand their findings back through native.report(), while some functions, such as echo and
 * readBuffer, send messages of their own during the call. The tests cover naming, refusal,
 * exceptions, value types, JSON, array buffers, timers, console output and uncaught errors.
 * Messages are taken in an order that follows the script, so a change to a page usually needs a
 * matching change in the checks.
 */
#include "LocalServer.h"
#include "RendererFixture.h"

// Page functions installed by the renderer's OnContextCreated, called from real page scripts.
class CefPageFunctions : public BackendFixture
{
protected:
    QString rendererProgram() const override { return QStringLiteral(CEF_TEST_RENDERER); }
    QString extensionDirectory() const override { return QStringLiteral(CEF_TEST_EXTENSION_DIR); }
};
LUMO_BOTH_BACKENDS(CefPageFunctions);

TEST_P(CefPageFunctions, CopiedFunctionKeepsItsNameAndRefusalsAndExceptionsReachThePage)
{
    ASSERT_TRUE(start());
    // The function is copied to another object under another property name before the call. It
    // must still be known by its own name, "echo", and not by "alias". Each outcome is kept in a
    // variable, so one report at the end carries the return value, the refusal and the caught
    // exception.
    const QString url = writePage("page.html", R"(<html><head><title>First</title></head><body>
<script>
native.report('early', typeof native, typeof window.pageScriptRan);
window.pageScriptRan = true;
window.other = { alias: native.echo };
var r1 = window.other.alias(1, 'two', true, 2.5);
var r2 = native.refuse();
var thrown = '';
try { native.fail('bad thing'); } catch (e) { thrown = e.message; }
native.report('results', r1, typeof r2, thrown,
    native.kinds(3000000000, -1, 2.5, 'x', [1], function () {}, new ArrayBuffer(2), null, undefined, true, {}));
</script></body></html>)");
    channel_->createBrowser(1, url);

    auto created = take("contextCreated");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->GetArgumentList()->GetBool(1)); // main frame
    EXPECT_FALSE(created->GetArgumentList()->GetBool(3)); // no page script ran yet
    EXPECT_TRUE(created->GetArgumentList()->GetBool(4)); // the frame's context is this one

    auto early = take("early");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->GetArgumentList()->GetString(0).ToString(), "object");
    EXPECT_EQ(early->GetArgumentList()->GetString(1).ToString(), "undefined");

    auto echo = take("echo");
    ASSERT_TRUE(echo);
    CefRefPtr<CefListValue> a = echo->GetArgumentList();
    // The function's name comes first, followed by the four call arguments.
    ASSERT_EQ(a->GetSize(), 5u);
    EXPECT_EQ(a->GetString(0).ToString(), "echo");
    EXPECT_EQ(a->GetInt(1), 1);
    EXPECT_EQ(a->GetString(2).ToString(), "two");
    EXPECT_TRUE(a->GetBool(3));
    EXPECT_DOUBLE_EQ(a->GetDouble(4), 2.5);

    auto results = take("results");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->GetArgumentList()->GetString(0).ToString(), "echo");
    // A refused call must not throw; the page simply gets undefined.
    EXPECT_EQ(results->GetArgumentList()->GetString(1).ToString(), "undefined");
    EXPECT_EQ(results->GetArgumentList()->GetString(2).ToString(), "bad thing");
    // Unsigned 32-bit values count as ints too, and read negative above 2^31.
    EXPECT_EQ(results->GetArgumentList()->GetString(3).ToString(),
        "IUD:-1294967296 ID:-1 D:0 S:0 OA:0 OF:0 OR:0 N:0 X:0 B:0 O:0");

    ASSERT_TRUE(waitForMainLoadEnd());
    EXPECT_EQ(loads_.front().kind, "start");
    EXPECT_EQ(loads_.back().kind, "end");
    EXPECT_EQ(loads_.back().code, 200);
    // The title travels apart from the load events, so it may arrive after the load has ended.
    EXPECT_TRUE(waitFor([&] { return titles_.contains("First"); })) << titles_.join("|").toStdString();
}

TEST_P(CefPageFunctions, JsonAndArrayBuffersCrossTheBoundaryIntact)
{
    ASSERT_TRUE(start());
    // Trailing commas are accepted, but the doubled comma in the second text makes it invalid and
    // must give null. The buffer pattern (i * 7 + 3) & 255 makes neighbouring bytes differ: index
    // 0 holds 3, index 1 holds 10, and index 37 holds 262 & 255 = 6. A shifted or cut copy
    // therefore shows up.
    const QString url = writePage("page.html", R"(<script>
native.report('json', native.json('{"b": 1, "a": [1, 2.5, "x",], "c": {},}'), native.json('{"a": 1,,}'),
    native.json('[true, null, -7,]'));
var ab = native.makeBuffer(115200);
var u = new Uint8Array(ab), ok = ab.byteLength === 115200;
for (var i = 0; i < u.length; ++i) if (u[i] !== ((i * 7 + 3) & 255)) ok = false;
var mine = new ArrayBuffer(256), m = new Uint8Array(mine);
for (var j = 0; j < 256; ++j) m[j] = 255 - j;
native.report('bytes', ok, native.readBuffer(mine), native.readBuffer(ab));
</script>)");
    channel_->createBrowser(1, url);

    auto json = take("json");
    ASSERT_TRUE(json);
    // The input has b before a; the output is compact and sorted by key.
    EXPECT_EQ(json->GetArgumentList()->GetString(0).ToString(), R"({"a":[1,2.5,"x"],"b":1,"c":{}})");
    EXPECT_EQ(json->GetArgumentList()->GetType(1), VTYPE_NULL);
    EXPECT_EQ(json->GetArgumentList()->GetString(2).ToString(), "[true,null,-7]");

    // Call arguments are evaluated from left to right, so the page's own buffer is read before the
    // large one, and both messages are sent before "bytes".
    auto mine = take("buffer");
    auto big = take("buffer");
    ASSERT_TRUE(mine && big);
    CefRefPtr<CefBinaryValue> m = mine->GetArgumentList()->GetBinary(0);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetSize(), 256u);
    // ASSERT stops at the first wrong byte; EXPECT would print a failure for each one.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(static_cast<const unsigned char*>(m->GetRawData())[i], 255 - i) << i;
    CefRefPtr<CefBinaryValue> b = big->GetArgumentList()->GetBinary(0);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->GetSize(), 115200u);
    for (size_t i = 0; i < b->GetSize(); ++i)
        ASSERT_EQ(static_cast<const unsigned char*>(b->GetRawData())[i], (i * 7 + 3) & 255) << i;

    auto bytes = take("bytes");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->GetArgumentList()->GetBool(0));
    EXPECT_EQ(bytes->GetArgumentList()->GetInt(1), 256);
    EXPECT_EQ(bytes->GetArgumentList()->GetInt(2), 115200);
}

TEST_P(CefPageFunctions, EnvironmentTimersConsoleTitleAndUncaughtExceptions)
{
    const QString log = dir_.filePath("renderer.log");
    ASSERT_TRUE(start(nullptr, { "--log-file=" + log }));
    // Served over HTTP: WebKit tells the details of uncaught errors only to pages of a real origin.
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply page;
    page.headers["Content-Type"] = "text/html";
    // Three timer rules are tried: extra setTimeout arguments reach the callback (2 + 3 = 5), an
    // interval can clear itself from inside its own callback at the third tick, and a timer
    // cleared in the script that set it does not fire.
    page.body = R"(<script>
console.log('hello from', 'the page', {k: 1});
native.report('env', window === this, location.href, typeof setTimeout);
setTimeout(function (a, b) { native.report('timeout', a + b); }, 5, 2, 3);
var ticks = 0, id = setInterval(function () { if (++ticks === 3) { clearInterval(id); native.report('ticks', ticks); } }, 1);
var cancelled = setTimeout(function () { native.report('cancelled'); }, 1);
clearTimeout(cancelled);
document.title = 'Changed';
</script>
<script>null.boom();</script>
<script>native.report('after');</script>)";
    server.setReply("GET", "/page.html", page);
    const QString url = QString::fromStdString(server.baseUrl() + "/page.html");
    channel_->createBrowser(1, url);

    auto env = take("env");
    ASSERT_TRUE(env);
    EXPECT_TRUE(env->GetArgumentList()->GetBool(0));
    EXPECT_EQ(env->GetArgumentList()->GetString(1).ToString(), url.toStdString());
    EXPECT_EQ(env->GetArgumentList()->GetString(2).ToString(), "function");

    auto uncaught = take("uncaught");
    ASSERT_TRUE(uncaught);
    EXPECT_NE(uncaught->GetArgumentList()->GetString(0).ToString().find("TypeError"), std::string::npos);
    EXPECT_EQ(uncaught->GetArgumentList()->GetInt(1), 10);
    // An uncaught error ends its own script element, but the next one must still run.
    EXPECT_TRUE(take("after"));

    auto timeout = take("timeout");
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->GetArgumentList()->GetInt(0), 5);
    auto ticks = take("ticks");
    ASSERT_TRUE(ticks);
    EXPECT_EQ(ticks->GetArgumentList()->GetInt(0), 3);
    // The cancelled timer was due after 1 ms and the 5 ms timer has already reported, so a short
    // extra wait is enough.
    EXPECT_FALSE(take("cancelled", 50));
    EXPECT_TRUE(waitFor([&] { return titles_.contains("Changed"); }));

    // The renderer has not been stopped here, so console lines must reach the file while it is
    // running. Arguments are joined with spaces and the object is written as JSON.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("hello from the page {\"k\":1}"));
}
