#pragma once
#include <QObject>

#include <condition_variable>
#include <mutex>

// Wake-up event of a writer thread: a counting semaphore private to this process. Every active() lets exactly
// one WaitForActive() pass.
class QSimpleEvent : public QObject
{
    Q_OBJECT
public:
    explicit QSimpleEvent(QObject* parent = nullptr);
    ~QSimpleEvent() override;

    void active();
    // Blocks until a signal is available and consumes it. The argument does not limit the wait; answers false.
    bool WaitForActive(unsigned long ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    unsigned long m_count = 0;
};
