/*
 * Two single-shot timers drive the link's recovery: m_retry counts down to the next restart and
 * m_stable to the moment the link counts as steady. Losing the link stops m_stable and, once
 * closed, arms m_retry with a wait that grows with m_retries. stop is final: it sets m_stopped,
 * after which the link reports are ignored.
 */
#include "ClassSignalLink.h"

#include "ClassRoomClock.h"
#include "ClassRoomRun.h"
#include "reportLog.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

// restart must be callable, as an empty function would throw when m_retry fires.
ClassSignalLink::ClassSignalLink(QWidget* parent, QWidget* anchor, std::function<void()> restart)
    : QObject(parent)
    , m_anchor(anchor)
    , m_notice(new QLabel(noticeText(), parent))
    , m_restart(std::move(restart))
{
    m_notice->setObjectName(QStringLiteral("labelNetworkNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral(
        "#labelNetworkNotice { font: 18px; color: #FFFFFF; background: rgba(46, 40, 73, 215); border-radius: 8px; "
        "padding: 8px 24px; }"));
    // Clicks pass through the notice to what lies under it.
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    if (m_anchor)
        m_anchor->installEventFilter(this);
    m_retry.setSingleShot(true);
    m_retry.setTimerType(Qt::CoarseTimer);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_stopped)
            return;
        reportLog::qos(QStringLiteral("app_signal_link"), QStringLiteral("start again, try %1").arg(m_retries));
        m_restart();
    });
    m_stable.setSingleShot(true);
    m_stable.setTimerType(Qt::CoarseTimer);
    // Only a full quiet period clears the refresh count, the retry count and the notice together.
    connect(&m_stable, &QTimer::timeout, this, [this] {
        ClassRoomRun::instance().resetRefreshes();
        m_held = false;
        m_retries = 0;
        showNotice(false);
    });
}

QString ClassSignalLink::noticeText()
{
    return QStringLiteral("网络连接已断开，正在重新连接…");
}

// A visible notice stays up until m_stable runs out.
void ClassSignalLink::entered()
{
    if (m_stopped)
        return;
    m_retries = 0;
    m_stable.start(ClassRoomClock::delay(StableMs));
}

void ClassSignalLink::lost(bool closed)
{
    if (m_stopped)
        return;
    m_stable.stop();
    showNotice(true);
    // A pending retry keeps its deadline, so repeated reports neither postpone it nor lengthen the
    // next wait.
    if (!closed || m_retry.isActive())
        return;
    const int wait = nextRetryMs();
    ++m_retries;
    reportLog::qos(QStringLiteral("app_signal_link"), QStringLiteral("closed, again in %1 ms").arg(wait));
    m_retry.start(ClassRoomClock::delay(wait));
}

bool ClassSignalLink::cameBack()
{
    if (m_stopped)
        return false;
    m_retry.stop();
    if (ClassRoomRun::instance().takeRefresh(MaxRefreshes, ClassRoomClock::delay(RefreshWindowMs)))
        return true;
    // m_held limits this report to once until the link has been steady.
    if (!m_held)
        reportLog::qos(QStringLiteral("app_signal_link"), QStringLiteral("refreshes used up, stay"));
    m_held = true;
    showNotice(true);
    m_stable.start(ClassRoomClock::delay(StableMs));
    return false;
}

void ClassSignalLink::backWhileEntering()
{
    if (m_stopped)
        return;
    m_retry.stop();
    m_retries = 0;
    showNotice(false);
}

void ClassSignalLink::stop()
{
    m_stopped = true;
    m_retry.stop();
    m_stable.stop();
    showNotice(false);
}

// With 0 to 4 earlier tries the wait is 2000, 4000, 8000, 16000 and 30000 ms, the last cut from
// 32000. The loop ends at the limit, so a large count cannot overflow.
int ClassSignalLink::nextRetryMs() const
{
    qint64 wait = FirstRetryMs;
    for (int i = 0; i < m_retries && wait < LongestRetryMs; ++i)
        wait *= 2;
    return static_cast<int>(qMin<qint64>(wait, LongestRetryMs));
}

bool ClassSignalLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && !m_notice->isHidden())
        place();
    return QObject::eventFilter(watched, event);
}

void ClassSignalLink::showNotice(bool shown)
{
    if (shown == !m_notice->isHidden()) // shown or hidden as asked, also while the screen is not shown
        return;
    reportLog::qos(
        QStringLiteral("app_signal_link"), shown ? QStringLiteral("notice shown") : QStringLiteral("notice hidden"));
    if (shown) {
        // eventFilter ignores the anchor while the notice is hidden, so the position must be
        // worked out anew before showing.
        place();
        m_notice->show();
        m_notice->raise();
    } else {
        m_notice->hide();
    }
    emit noticeChanged(shown);
}

void ClassSignalLink::place()
{
    m_notice->adjustSize();
    QWidget* parent = m_notice->parentWidget();
    QRect area = parent->rect();
    // mapTo needs parent to be an ancestor of the anchor. With the anchor hidden or gone, the
    // notice is centred on the whole parent.
    if (m_anchor && m_anchor->isVisible())
        area = QRect(m_anchor->mapTo(parent, QPoint(0, 0)), m_anchor->size());
    const QSize size = m_notice->sizeHint();
    // An area starting at 100 and 800 wide puts a 300 wide notice at 100 + 250 = 350.
    m_notice->setGeometry(
        area.left() + (area.width() - size.width()) / 2, area.top() + 24, size.width(), size.height());
}
