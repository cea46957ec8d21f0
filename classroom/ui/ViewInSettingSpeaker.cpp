/*
 * Loops a test sound and draws moving bars over a row of dots. start() runs a repaint timer and
 * creates the player if there is none; the player's signals then drive the loop: EndOfMedia sets
 * m_ended, the StoppedState that goes with it queues replay(), and replay() plays again. An error
 * sets m_failed and breaks the loop until the next start(). stop() takes down timer and player
 * together, so a later start() builds both anew.
 */
#include "ViewInSettingSpeaker.h"

#include "CLocalLog.h"
#include "GetTestMP3Path.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kRepaintMs = 180;
// columns() has this count built into its numbers: 49 dots of 2 pixels make 98, with 50 gaps
// around them. Change them together.
constexpr int kDots = 49;

} // namespace

ViewInSettingSpeaker::ViewInSettingSpeaker(QWidget* parent)
    : QLabel(parent)
    , m_random(static_cast<quint32>(QTime(0, 0).secsTo(QTime::currentTime())))
{ }

// The player has no parent, so without this call it would outlive the view.
ViewInSettingSpeaker::~ViewInSettingSpeaker()
{
    stop();
}

void ViewInSettingSpeaker::start()
{
    CLocalLog::ShareInstance()->log(QStringLiteral("try_speaker:start"));
    if (m_timerId == 0)
        m_timerId = startTimer(kRepaintMs, Qt::CoarseTimer);
    if (!m_player) {
        // A queued connection has to store its argument, which needs the type registered.
        qRegisterMetaType<SoundPlayer::State>("SoundPlayer::State");
        m_player = new SoundPlayer;
        // Queued, so that the handler runs after the player's own call has returned and m_ended
        // can be set first, whichever signal is emitted earlier.
        connect(
            m_player, &SoundPlayer::stateChanged, this, &ViewInSettingSpeaker::onStateChanged, Qt::QueuedConnection);
        connect(m_player, &SoundPlayer::mediaStatusChanged, this, &ViewInSettingSpeaker::onMediaStatusChanged);
        connect(m_player, &SoundPlayer::error, this, &ViewInSettingSpeaker::onError);
        m_player->setMedia(GetTestMP3Path());
    }
    // Both flags are cleared before play(), so that an error raised inside play() is not wiped.
    m_failed = false;
    m_ended = false;
    m_player->play();
    m_playing = true;
    update();
}

void ViewInSettingSpeaker::stop()
{
    CLocalLog::ShareInstance()->log(QStringLiteral("try_speaker:stop"));
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_player) {
        SoundPlayer* player = m_player;
        m_player = nullptr; // a replay still queued finds no player
        // Disconnecting first keeps the stop below from reaching onStateChanged, and deleteLater()
        // lets stop() be called from within a player signal.
        player->disconnect(this);
        player->stop();
        player->deleteLater();
    }
    m_playing = false;
    update();
}

void ViewInSettingSpeaker::onMediaStatusChanged(SoundPlayer::MediaStatus status)
{
    if (status == SoundPlayer::EndOfMedia)
        m_ended = true;
}

void ViewInSettingSpeaker::onError(SoundPlayer::Error error)
{
    if (m_failed)
        return;
    m_failed = true;
    CLocalLog::ShareInstance()->log(QStringLiteral("try_speaker:error = %1 %2")
                                        .arg(static_cast<int>(error))
                                        .arg(m_player ? m_player->errorString() : QString()));
}

void ViewInSettingSpeaker::onStateChanged(SoundPlayer::State state)
{
    CLocalLog::ShareInstance()->log(QStringLiteral("try_speaker:stateChanged = %1").arg(static_cast<int>(state)));
    // Only a sound that played to its end starts again; one that cannot play stays stopped.
    if (state == SoundPlayer::StoppedState && m_ended && !m_failed) {
        // Cleared at once, so that one end of the sound gives one replay and a later stop for
        // another reason gives none.
        m_ended = false;
        QTimer::singleShot(0, this, &ViewInSettingSpeaker::replay);
    }
}

void ViewInSettingSpeaker::replay()
{
    if (!m_player)
        return;
    ++m_replays;
    m_player->play();
}

void ViewInSettingSpeaker::timerEvent(QTimerEvent* event)
{
    // The base class may run timers of its own, so other ids are passed on.
    if (event->timerId() == m_timerId)
        update();
    else
        QLabel::timerEvent(event);
}

// Width 300 gives a spacing of 4 and x = 5, 11 and so on up to 293. Below 100 the spacing is held
// at 0, so the dots touch instead of overlapping.
QVector<int> ViewInSettingSpeaker::columns(int width)
{
    const double spacing = std::max(0.0, ((width - 2) - 98) / 50.0);
    const double first = 1 + spacing;
    const double step = spacing + 2;
    QVector<int> xs(kDots);
    for (int i = 0; i < kDots; ++i)
        xs[i] = static_cast<int>(first + i * step);
    return xs;
}

void ViewInSettingSpeaker::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(183, 191, 197));
    const QVector<int> xs = columns(w);
    for (int x : xs)
        painter.fillRect(QRect(x, h - 13, 2, 2), painter.brush());
    // The height test also guards the modulus below, which would be zero at 26 and wrap to a huge
    // number under it.
    if (!m_playing || h <= 26)
        return;
    for (int x : xs) {
        // At height 80, r runs from 0 to 53. r = 53 gives top 11 and a last row of 63, which is h
        // - 17 for any r above 0, clear of the dots that begin at 67.
        const int r = static_cast<int>(m_random.generate() % static_cast<quint32>(h - 26));
        if (r == 0)
            continue;
        const int top = h - 16 - r;
        QLinearGradient bar(x, top, x + 1, h - 17);
        bar.setColorAt(0, QColor(234, 92, 90));
        bar.setColorAt(1, QColor(250, 154, 37));
        painter.fillRect(QRect(x, top, 2, r), bar);
    }
}
