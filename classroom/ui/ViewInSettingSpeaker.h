#pragma once
#include <QLabel>
#include <QRandomGenerator>

#include "SoundPlayer.h"

// The speaker test's strip: plays the test sound in a loop and, while it plays, animates random level bars over
// a row of dots.
class ViewInSettingSpeaker : public QLabel
{
    Q_OBJECT
public:
    explicit ViewInSettingSpeaker(QWidget* parent = nullptr);
    ~ViewInSettingSpeaker() override;

    void start();
    void stop();

    bool isPlaying() const { return m_playing; }
    bool isTimerRunning() const { return m_timerId != 0; }
    SoundPlayer* player() const { return m_player; }
    int replayCount() const { return m_replays; }

    // The dots' and bars' x positions for a view of this width.
    static QVector<int> columns(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void onStateChanged(SoundPlayer::State state);
    void onMediaStatusChanged(SoundPlayer::MediaStatus status);
    void onError(SoundPlayer::Error error);
    void replay();

    bool m_playing = false;
    int m_timerId = 0;
    SoundPlayer* m_player = nullptr;
    bool m_ended = false; // the sound reached its end: the next stop replays it
    bool m_failed = false; // the sound cannot play: no replays until the next start
    int m_replays = 0;
    QRandomGenerator m_random;
};
