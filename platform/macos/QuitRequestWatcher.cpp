/*
 * Turns signals into Qt signals: the handler writes the signal number as one byte to a socket
 * pair, and a notifier in the event loop reads it and emits. This keeps Qt code out of the
 * handler, where only async-signal-safe calls are allowed.
 */
#include "QuitRequestWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace macos {
namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int sig)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        ssize_t n = ::write(g_pipe[1], &b, 1);
        (void)n;
    }
    errno = saved;
}

void setHandler(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

} // namespace

QuitRequestWatcher::QuitRequestWatcher(QObject* parent)
    : QObject(parent)
{
    // On failure or with another watcher alive, m_notifier stays null and the destructor leaves
    // the handlers and sockets alone. Non-blocking sockets keep the handler from stalling and let
    // the read loop end.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    setHandler(SIGTERM, onSignal);
    setHandler(SIGINT, onSignal);
}

QuitRequestWatcher::~QuitRequestWatcher()
{
    if (!m_notifier)
        return;
    // Handlers are reset before the sockets close, so later signals do not write to a closed
    // descriptor.
    setHandler(SIGTERM, SIG_DFL);
    setHandler(SIGINT, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitRequestWatcher::onReadable()
{
    unsigned char b = 0;
    while (::read(g_pipe[0], &b, 1) == 1)
        emit quitRequested(b);
}

} // namespace macos
