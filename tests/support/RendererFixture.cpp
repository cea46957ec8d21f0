#include "RendererFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

void RendererFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    QObject::connect(&channel_, &cefhost::RendererChannel::processMessageReceived,
        [this](int, CefRefPtr<CefProcessMessage> m) { messages_.push_back(m); });
    QObject::connect(
        &channel_, &cefhost::RendererChannel::loadStart, [this](int, qint64 f, bool main, const QString& url) {
            loads_.push_back({ "start", f, main, url, 0 });
        });
    QObject::connect(
        &channel_, &cefhost::RendererChannel::loadEnd, [this](int, qint64 f, bool main, const QString& url, int s) {
            loads_.push_back({ "end", f, main, url, s });
        });
    QObject::connect(&channel_, &cefhost::RendererChannel::loadError,
        [this](int, qint64 f, bool main, int code, const QString&, const QString& url) {
            loads_.push_back({ "error", f, main, url, code });
        });
    QObject::connect(
        &channel_, &cefhost::RendererChannel::titleChange, [this](int, const QString& title) { titles_ << title; });
    QObject::connect(
        &channel_, &cefhost::RendererChannel::peerRefused, [this](qint64 pid) { refused_.push_back(pid); });
    QObject::connect(&channel_, &cefhost::RendererChannel::disconnected,
        [this](const QString& reason) { disconnectReason_ = reason; });
}

void RendererFixture::TearDown()
{
    channel_.stop(3000);
    if (channel_.process()) {
        EXPECT_EQ(channel_.process()->exitStatus(), QProcess::NormalExit);
    }
}

bool RendererFixture::start(CefRefPtr<CefListValue> extraInfo, const QStringList& extraArguments)
{
    channel_.setProgram(rendererProgram(), extraArguments);
    if (extraInfo)
        channel_.setExtraInfo(extraInfo);
    return channel_.start();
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
        int n = 0;
        for (const Load& l : loads_)
            n += (l.isMain && l.kind != "start") ? 1 : 0;
        return n >= count;
    });
}
