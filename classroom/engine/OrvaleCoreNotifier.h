#pragma once
#include <QObject>

// Carries the SDK core's notices that belong to the main window: the main window connects its own
// signal_naClassCoreDestorySuccess to this one and re-emits it (the engine cannot depend on the main window).
class OrvaleCoreNotifier : public QObject
{
    Q_OBJECT
public:
    // The one notifier of the process, created on first use on the calling thread (the GUI thread).
    static OrvaleCoreNotifier* instance();

signals:
    // An earlier core reported that it is destroyed.
    void signal_naClassCoreDestorySuccess();

private:
    OrvaleCoreNotifier() = default;
};
