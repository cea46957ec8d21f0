#pragma once
#include "MvpClassInfo.h"
#include "MvpStudentInfo.h"

#include <browla/Cookies.h>

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace comm {
class EventLoop;
}

// The emergency class entry's service: the entry-switch poll, today's classes of the current child, the
// sign-ins remembered from the browser's cookies and the native class entry. Requests and captures run on its
// loop "mvp_loop", one at a time; results leave as signals emitted on that loop.
class MvpEntry : public QObject
{
    Q_OBJECT
public:
    using Headers = std::map<std::string, std::string>;

    // The process-wide service. Tests make their own.
    static MvpEntry* shared();
    explicit MvpEntry(QObject* parent = nullptr);
    ~MvpEntry() override;

    void initMvp();
    int queryMvpEntry();
    int queryClassInfo();
    // Ends the poll at its next cycle.
    void stop();
    // Stops the service for the process's end: no task runs after it returns. Waits for a running task (bounded
    // by the client's time-outs).
    void shutdown();

    void SetQueryId(const QString& studentId);
    QString GetQueryId() const;
    QList<QPair<QString, QString>> getStudentList();
    QString getMVPNotice() const;
    Headers getHeaders() const;

    // Reads the cookies of url into the current child and remembers it; refused unless studentId is the
    // current child's, or empty with emptyIdAllowed.
    void cache_student(const QString& url, const QString& studentId, bool emptyIdAllowed);
    // 0: the framework enters the class; -3: it refused.
    int enterClassRoom(QString classId);

    bool normalEntry() const;
    bool urgentMode() const;
    int pollInterval() const;
    MvpStudentInfo currentStudent() const;

    // Test seams: the interval used when the switch gives none, and the milliseconds of one second of delay.
    void setTimingForTest(int defaultIntervalSeconds, int millisecondsPerSecond);

public slots:
    void slot_cacheCookie(QString url, int delay);
    void slot_cacheCookie(QString url);

signals:
    void signal_MvpNormalEntry(bool normal);
    void signal_MvpUrgentMode(bool urgent, QString urgentNote);
    void signal_MvpClassList(bool success, QList<MvpClassInfo> classList);

private:
    void post(std::function<void()> task);
    void postDelay(std::function<void()> task, long long seconds);
    void runGuarded(const std::function<void()>& task);
    void startTask();
    void pollTask();
    void classListTask();
    bool lookup(const QString& studentId, bool first, MvpStudentInfo& out);
    void saveCurrent();
    void restoreCookies(const MvpStudentInfo& student);
    QString requestUrl(const QString& service, const QString& path) const;
    std::string get(const QString& url, long* status = nullptr) const;

    mutable std::mutex m_mutex;
    bool m_normalEntry = false;
    bool m_urgentMode = false;
    int m_interval = 10;
    QString m_notice;
    QString m_switchPath;
    QString m_classPath;
    MvpStudentInfo m_student;
    bool m_stopped = false;
    int m_enable = -1;
    int m_defaultInterval = 10;
    int m_msPerSecond = 1000;

    // The loop and its running tasks.
    mutable std::mutex m_loopMutex;
    std::condition_variable m_idle;
    comm::EventLoop* m_loop = nullptr;
    bool m_shutdown = false;
    int m_running = 0;
};

// The framework's list allocator: null for count 0, else count zeroed records (released with delete[]).
void FunAllocCefCookieInfoList(__tagBrowserCookieInfo*& list, int count);
// The eight time fields as "y,m,dow,d,h,min,s,ms"; unreadable parts read as 0.
void FunBrowserCookieTime_2_QString(const __tagBrowserCookieInfo::__tagTime& time, QString& out);
void FunQString_2_BrowserCookieTime(const QString& text, __tagBrowserCookieInfo::__tagTime& out);
