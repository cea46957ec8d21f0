/*
 * Runs one page channel per test, on either the script host or WebKit, and turns its signals into
 * lists that the test can inspect. start() builds the channel for the chosen backend, connects the
 * recording lambdas and then starts it. The signals arrive while waitFor processes events, so take
 * and waitForMainLoadEnd both wait through it and look at the recorded lists. TearDown stops the
 * channel and releases it before the web context.
 */
#include "RendererFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include "cefhost/RendererChannel.h"
#include "cefhost/WebViewChannel.h"
#include "cefhost/WebViewContext.h"

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Script ? "Script" : "WebKit";
}

void RendererFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    if (webkit() && !cefhost::WebViewContext::initialize()) {
        GTEST_SKIP() << "no X11 display for WebKit";
    }
}

void RendererFixture::TearDown()
{
    // The channel is still null when start() was not called, as after a skip, or when it returned
    // early for want of an extension folder.
    if (!channel_)
        return;
    // Stopping comes first because the exit status read below is that of an ended process, and the
    // process belongs to the channel that owned_ destroys afterwards.
    channel_->stop(3000);
    if (cefhost::RendererChannel* script = scriptChannel()) {
        if (script->process()) {
            EXPECT_EQ(script->process()->exitStatus(), QProcess::NormalExit);
        }
    }
    owned_.reset();
    channel_ = nullptr;
    webContext_.reset();
}

cefhost::RendererChannel* RendererFixture::scriptChannel() const
{
    // The cast holds because start() makes a RendererChannel exactly when webkit() is false.
    return webkit() ? nullptr : static_cast<cefhost::RendererChannel*>(channel_);
}

bool RendererFixture::start(CefRefPtr<CefListValue> extraInfo, const QStringList& extraArguments)
{
    if (webkit()) {
        if (extensionDirectory().isEmpty())
            return false;
        cefhost::WebViewOptions options;
        options.extensionDirectory = extensionDirectory();
        options.program = rendererProgram();
        options.dataDirectory = dir_.filePath(QStringLiteral("web"));
        options.arguments = extraArguments;
        options.extraInfo = extraInfo;
        webContext_ = std::make_shared<cefhost::WebViewContext>(options);
        owned_.reset(new cefhost::WebViewChannel(webContext_));
    } else {
        auto* script = new cefhost::RendererChannel();
        script->setProgram(rendererProgram(), extraArguments);
        if (extraInfo)
            script->setExtraInfo(extraInfo);
        QObject::connect(
            script, &cefhost::RendererChannel::peerRefused, [this](qint64 pid) { refused_.push_back(pid); });
        owned_.reset(script);
    }
    channel_ = owned_.get();
    // The connections are made before the channel starts, so messages and load events sent during
    // start-up are recorded too.
    QObject::connect(channel_, &cefhost::PageChannel::processMessageReceived,
        [this](int, CefRefPtr<CefProcessMessage> m) { messages_.push_back(m); });
    QObject::connect(channel_, &cefhost::PageChannel::loadStart, [this](int, qint64 f, bool main, const QString& url) {
        loads_.push_back({ "start", f, main, url, 0 });
    });
    QObject::connect(
        channel_, &cefhost::PageChannel::loadEnd, [this](int, qint64 f, bool main, const QString& url, int s) {
            loads_.push_back({ "end", f, main, url, s });
        });
    QObject::connect(channel_, &cefhost::PageChannel::loadError,
        [this](int, qint64 f, bool main, int code, const QString&, const QString& url) {
            loads_.push_back({ "error", f, main, url, code });
        });
    QObject::connect(
        channel_, &cefhost::PageChannel::titleChange, [this](int, const QString& title) { titles_ << title; });
    QObject::connect(
        channel_, &cefhost::PageChannel::disconnected, [this](const QString& reason) { disconnectReason_ = reason; });
    return channel_->start();
}

QString RendererFixture::writePage(const QString& name, const QByteArray& content)
{
    QFile file(dir_.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return QUrl::fromLocalFile(file.fileName()).toString();
}

bool RendererFixture::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero time-out, and one met by the last batch of events is still noticed.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

CefRefPtr<CefProcessMessage> RendererFixture::take(const std::string& name, int timeoutMs)
{
    CefRefPtr<CefProcessMessage> found;
    waitFor(
        [&] {
            // Erasing the match makes a second take of the same name return the next such message;
            // messages with other names stay queued in arrival order.
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if ((*it)->GetName().ToString() == name) {
                    found = *it;
                    messages_.erase(it);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool RendererFixture::waitForMainLoadEnd(int count)
{
    return waitFor([&] {
        // Counts from the start of the test, not from this call: after one finished page, waiting
        // for a second needs count 2. A failed main-frame load counts as well, so check the
        // recorded kind.
        int n = 0;
        for (const Load& l : loads_)
            n += (l.isMain && l.kind != "start") ? 1 : 0;
        return n >= count;
    });
}
