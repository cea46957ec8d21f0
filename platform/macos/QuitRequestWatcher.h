#pragma once
#include <QObject>

class QSocketNotifier;

namespace macos {

// The system quit request: SIGTERM and SIGINT reach the GUI thread as quitRequested() through a self-pipe.
// One watcher may exist at a time; its destruction restores the default signal handling.
class QuitRequestWatcher : public QObject
{
    Q_OBJECT
public:
    explicit QuitRequestWatcher(QObject* parent = nullptr);
    ~QuitRequestWatcher() override;

signals:
    void quitRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace macos
