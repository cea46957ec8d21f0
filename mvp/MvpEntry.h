#pragma once
#include <QObject>
#include <QString>

// The emergency class entry's service. This is the stand-in until the service itself arrives (its entry-switch
// poll, class list and remembered sign-ins replace this class): it never switches the entry on, so its two
// switch signals are never emitted, and it hands no class to the framework.
class MvpEntry : public QObject
{
    Q_OBJECT
public:
    static MvpEntry* shared();

    void initMvp();
    void stop();
    bool isStopped() const { return m_stopped; }
    // -3: not handed to the framework (no remembered sign-in).
    int enterClassRoom(QString classId);

public slots:
    void slot_cacheCookie(QString url, int delay);

signals:
    void signal_MvpNormalEntry(bool normal);
    void signal_MvpUrgentMode(bool urgent, QString urgentNote);

private:
    MvpEntry() = default;
    bool m_stopped = false;
};
