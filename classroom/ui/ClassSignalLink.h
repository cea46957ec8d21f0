#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QWidget;

// The own line's signalling link while the class screen is entering or in class. A lost link shows the network
// notice (over the slide area, and through noticeChanged on the page shown while entering); once the framework's
// own tries are used up the session is started again, ever later (first after FirstRetryMs, doubling up to
// LongestRetryMs), for as long as the screen is up. A link that comes back in class refreshes the room, at most
// MaxRefreshes times within RefreshWindowMs per class; beyond that the screen stays with the notice until the link
// has stayed up for StableMs, which also lets the refreshes count afresh. A link that comes back while entering
// lets the entry go on. Every delay goes through ClassRoomClock. GUI thread only.
class ClassSignalLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstRetryMs = 2000;
    static constexpr int LongestRetryMs = 30000;
    static constexpr int MaxRefreshes = 3;
    static constexpr int RefreshWindowMs = 60000;
    static constexpr int StableMs = 30000;

    // The notice is a child of parent over anchor; restart starts the signalling session again.
    ClassSignalLink(QWidget* parent, QWidget* anchor, std::function<void()> restart);

    // The screen is in class with the link up.
    void entered();
    // The link was lost; closed: the framework has given up.
    void lost(bool closed);
    // The link entered the room again in class: true when the screen is to refresh.
    bool cameBack();
    // The link entered the room again while the screen is entering: the entry goes on.
    void backWhileEntering();
    // The screen leaves: no more tries.
    void stop();

    QLabel* notice() const { return m_notice; }
    static QString noticeText();
    // The delay before the next start of the session (for tests).
    int nextRetryMs() const;

signals:
    void noticeChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotice(bool shown);
    void place();

    QPointer<QWidget> m_anchor;
    QLabel* m_notice = nullptr;
    std::function<void()> m_restart;
    QTimer m_retry;
    QTimer m_stable;
    int m_retries = 0;
    bool m_held = false;
    bool m_stopped = false;
};
