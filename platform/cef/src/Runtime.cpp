/*
 * Runs the renderer process: run() opens the channel to the browser process and then spins an
 * event loop until quit(). Messages from the channel arrive in onMessage, which calls the
 * application's handler or, for control messages, creates, drives and closes the entries of
 * browsers_. Other threads reach this one through post(), which queues tasks on the single
 * instance. The object must be constructed on the thread that will run the loop, because the
 * constructor records the current thread as the renderer thread.
 */
#include "Runtime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "PageBrowser.h"
#include "PageFrame.h"
#include "RendererClient.h"
#include "V8ContextImpl.h"

namespace cefhost {

// Guards s_instance between post() on other threads and the constructor and destructor.
std::mutex Runtime::s_mutex;
Runtime* Runtime::s_instance = nullptr;

namespace {
std::atomic<QThread*> g_rendererThread { nullptr };
QEventLoop* g_loop = nullptr;
} // namespace

Runtime::Runtime(CefRefPtr<CefApp> app, const RuntimeOptions& options)
    : app_(app)
    , options_(options)
{
    if (app_)
        handler_ = app_->GetRenderProcessHandler();
    if (handler_)
        loadHandler_ = handler_->GetLoadHandler();
    if (!options_.logFile.isEmpty()) {
        logFile_.setFileName(options_.logFile);
        logFile_.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    s_instance = this;
    g_rendererThread = QThread::currentThread();
}

Runtime::~Runtime()
{
    {
        // Cleared before anything else goes, so that post() on another thread returns false from
        // here on instead of queueing on a dying object.
        std::lock_guard<std::mutex> lock(s_mutex);
        s_instance = nullptr;
        g_rendererThread = nullptr;
    }
    contextStack_.clear();
    loadHandler_ = nullptr;
    handler_ = nullptr;
}

Runtime* Runtime::current()
{
    // Reads s_instance without the mutex, relying on the runtime being built and destroyed on this
    // same thread.
    return onRendererThread() ? s_instance : nullptr;
}

bool Runtime::onRendererThread()
{
    QThread* thread = g_rendererThread.load();
    return thread && thread == QThread::currentThread();
}

bool Runtime::post(std::function<void()> task, qint64 delayMs)
{
    // Held until the call is queued, so the destructor cannot get past its own lock while rt is in
    // use here.
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_instance)
        return false;
    Runtime* rt = s_instance;
    // Clamps to what an int timer takes: -5 becomes 0, and 3000000000 becomes 2147483647, about
    // 24.8 days.
    const int delay = static_cast<int>(std::min<qint64>(std::max<qint64>(delayMs, 0), 2147483647));
    // Queued even when the caller is on the renderer thread, so a task does not run inside post().
    // The delay starts when the queued call is handled, since the timer has to be created on that
    // thread. Tasks still waiting when the runtime is destroyed are dropped, so true does not
    // promise that they run.
    return QMetaObject::invokeMethod(
        rt,
        [rt, task = std::move(task), delay]() mutable {
            if (delay <= 0)
                task();
            else
                QTimer::singleShot(delay, rt, std::move(task));
        },
        Qt::QueuedConnection);
}

QNetworkAccessManager* Runtime::network()
{
    if (!network_) {
        if (!options_.caFile.isEmpty()) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            // Extends the default configuration, which then also applies to requests that bring no
            // configuration of their own.
            config.addCaCertificates(options_.caFile);
            QSslConfiguration::setDefaultConfiguration(config);
        }
        network_ = new QNetworkAccessManager(this);
    }
    return network_;
}

int Runtime::run()
{
    client_ = new RendererClient(options_.channelName, options_.maxFrameSize, this);
    client_->onMessage = [this](const ChannelMessage& message) { onMessage(message); };
    client_->onClosed = [this](int code, const QString& reason) { onClosed(code, reason); };
    QEventLoop loop;
    g_loop = &loop;
    // On failure onClosed has already run and stored the code, for example 3 for a refused
    // connection.
    if (!client_->open(10000)) {
        g_loop = nullptr;
        return exitCode_;
    }
    loop.exec();
    g_loop = nullptr;
    // Done here, while the client and the handlers still exist, rather than left to the
    // destructor.
    closeAllBrowsers();
    return exitCode_;
}

void Runtime::quit(int code)
{
    // Stored even when no loop is running, since run() returns it on both of its paths.
    exitCode_ = code;
    if (g_loop)
        g_loop->quit();
}

void Runtime::pushContext(CefRefPtr<CefV8Context> context)
{
    contextStack_.push(context);
}

void Runtime::popContext(CefV8Context* context)
{
    contextStack_.pop(context);
}

CefRefPtr<CefV8Context> Runtime::currentContext() const
{
    return contextStack_.current();
}

CefRefPtr<CefV8Context> Runtime::enteredContext() const
{
    return currentContext();
}

bool Runtime::sendControl(int browserId, const std::string& name, CefRefPtr<CefListValue> arguments)
{
    // There is no client until run() creates it; after a close, send() itself returns false.
    if (!client_)
        return false;
    ChannelMessage m;
    m.kind = ChannelMessage::Control;
    m.browserId = browserId;
    m.name = name;
    m.arguments = arguments;
    return client_->send(m);
}

bool Runtime::sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message)
{
    if (!client_)
        return false;
    ChannelMessage m;
    m.kind = ChannelMessage::Process;
    m.browserId = browserId;
    m.name = message->GetName().ToString();
    m.arguments = message->GetArgumentList();
    return client_->send(m);
}

void Runtime::log(const QString& level, const QString& text)
{
    // Time, level and text go in with one arg() call, so a sequence such as %2 inside the text is
    // left as it is.
    const QString line
        = QStringLiteral("[%1:%2:%3] %4\n")
              .arg(QCoreApplication::applicationPid())
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("MMdd/hhmmss.zzz")), level, text);
    if (logFile_.isOpen()) {
        logFile_.write(line.toUtf8());
        // Flushed line by line, so that what was logged survives if the process is killed.
        logFile_.flush();
    } else {
        std::fputs(line.toUtf8().constData(), stderr);
    }
}

void Runtime::onMessage(const ChannelMessage& message)
{
    switch (message.kind) {
    case ChannelMessage::ExtraInfo:
        // The client lets this message through once and first, so both callbacks run before any
        // browser is created.
        if (handler_) {
            handler_->OnRenderThreadCreated(message.arguments);
            handler_->OnWebKitInitialized();
        }
        break;
    case ChannelMessage::Process: {
        auto it = browsers_.find(message.browserId);
        // Messages for a browser that is unknown or no longer open are dropped without a log
        // entry.
        if (it == browsers_.end() || !it->second->isOpen() || !handler_)
            break;
        CefRefPtr<CefProcessMessage> pm = CefProcessMessage::Create(message.name);
        CefRefPtr<CefListValue> args = pm->GetArgumentList();
        for (size_t i = 0; i < message.arguments->GetSize(); ++i)
            args->SetValue(i, message.arguments->GetValue(i));
        handler_->OnProcessMessageReceived(it->second->wrapper(), PID_BROWSER, pm);
        break;
    }
    case ChannelMessage::Control:
        onControl(message);
        break;
    }
}

void Runtime::onControl(const ChannelMessage& message)
{
    const int id = message.browserId;
    auto it = browsers_.find(id);
    // This copy keeps the browser alive to the end of the method, even if its entry is erased
    // while a call below runs.
    std::shared_ptr<PageBrowser> browser = it == browsers_.end() ? nullptr : it->second;
    const QString arg0 = QString::fromStdString(message.arguments->GetString(0).ToString());
    if (message.name == "CreateBrowser") {
        if (browser)
            return;
        browser = std::make_shared<PageBrowser>(id);
        // Registered before open(), so that a lookup by id already finds the browser while it
        // opens.
        browsers_[id] = browser;
        browser->open(arg0);
    } else if (!browser) {
        log(QStringLiteral("warning"), QStringLiteral("control message for unknown browser %1").arg(id));
    } else if (message.name == "LoadURL") {
        if (browser->mainFrame())
            browser->mainFrame()->load(arg0, TT_EXPLICIT);
    } else if (message.name == "Reload") {
        if (browser->mainFrame())
            browser->mainFrame()->load(browser->mainFrame()->url(), TT_RELOAD);
    } else if (message.name == "ExecuteJavaScript") {
        if (browser->mainFrame())
            browser->mainFrame()->executeJavaScript(
                arg0, QString::fromStdString(message.arguments->GetString(1).ToString()), message.arguments->GetInt(2));
    } else if (message.name == "CloseBrowser") {
        browser->close();
        browsers_.erase(id);
    }
}

void Runtime::onClosed(int exitCode, const QString& reason)
{
    // A close by the browser process is the normal end: it is not logged and the exit code is 0. A
    // protocol error is logged and gives 2.
    if (exitCode != RendererClient::Closed)
        log(QStringLiteral("error"), QStringLiteral("renderer channel closed: ") + reason);
    quit(exitCode);
}

void Runtime::closeAllBrowsers()
{
    // Iterating over a local map means that a close() which leads back to browsers_ cannot disturb
    // the loop.
    auto browsers = std::move(browsers_);
    browsers_.clear();
    for (auto& entry : browsers)
        entry.second->close();
}

} // namespace cefhost
