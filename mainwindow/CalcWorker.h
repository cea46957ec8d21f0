#pragma once
#include <QString>
#include <QThread>

#include <atomic>

// Adds up the size of the browser cache folder and the updater's download folder once, on its own thread.
class CalcWorker : public QThread
{
    Q_OBJECT
public:
    explicit CalcWorker(QObject* parent = nullptr);
    ~CalcWorker() override;

    // Bytes of the files in the folder tree; hidden entries and linked folders are left out, an empty or missing
    // path counts 0. Stops early once stop() was called.
    qint64 dirFileSize(const QString& path);
    void stop() { mStop = true; }

signals:
    void resultReady(qlonglong value);

protected:
    void run() override;

private:
    std::atomic<bool> mStop { false };
};
