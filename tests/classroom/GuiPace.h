#pragma once
#include <QElapsedTimer>
#include <QTimer>

// A timer of the GUI thread firing every 20 ms from construction; worstGap() is the longest time between two of its
// ticks, so a thread that stopped for a while shows it.
class GuiPace
{
public:
    GuiPace()
    {
        m_clock.start();
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_worstGap = qMax(m_worstGap, m_clock.elapsed() - m_last);
            m_last = m_clock.elapsed();
        });
        m_ticker.start(20);
    }
    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 worstGap() const { return m_worstGap; }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_last = 0;
    qint64 m_worstGap = 0;
};
