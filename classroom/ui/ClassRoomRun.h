#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QVector>

// What one class keeps across the refreshes of its screen (a refresh leaves and enters with a new screen): the
// crashes of the SDK child and the room refreshes for a signalling link that came back. A screen that enters
// the class its predecessor left for a refresh goes on counting; any other entry starts afresh. GUI thread only.
class ClassRoomRun
{
public:
    static ClassRoomRun& instance();

    // A screen begins entering classId.
    void begin(const QString& classId);
    // The screen leaves to enter the same class again (true), or leaves the class (false).
    void left(bool forRefresh);

    // The SDK child crashed: the number of earlier crashes in this class.
    int addCrash();

    // The link came back in class: true (and counted) when a refresh may run, false once max refreshes ran
    // within windowMs; then none runs until resetRefreshes.
    bool takeRefresh(int max, qint64 windowMs);
    // The link has been up long enough: the refreshes start counting afresh.
    void resetRefreshes();

private:
    QString m_classId;
    bool m_refreshing = false;
    int m_crashes = 0;
    bool m_refreshesHeld = false;
    QElapsedTimer m_clock;
    QVector<qint64> m_refreshTimes; // on m_clock
};
