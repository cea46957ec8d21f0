#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <functional>

// Runs the event loop until pred holds or ms pass; answers pred().
inline bool waitUntil(const std::function<bool()>& pred, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return pred();
}

// Stand-in for the main window: the four signals the application callback and the error pages emit.
class StandInMainWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void signal_ShowWebClassUI(QString url, QString type, QString classID, QString studentID, QString authorization,
        QString parentId, QString token);
    void signal_ShowNAClassUI(
        QString type, QString classID, QString studentID, QString authorization, QString parentId, QString token);
    void signal_browserOnNewTab(QString url);
    void signal_exitClass();
};
