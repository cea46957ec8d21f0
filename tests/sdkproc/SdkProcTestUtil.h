#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <QThread>

#include <functional>
#include <memory>

namespace sdkproc_test {

inline const QString kBrenzosdk = QStringLiteral(LUMO_BUNDLE_DIR "/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk");
inline const char* const kFrameworks = LUMO_BUNDLE_DIR "/Frameworks/";

// Runs the event loop until done() holds or ms have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A scenario file for the simulated SDK, named in LUMO_ORVALE_SCENARIO while the object lives.
class Scenario
{
public:
    explicit Scenario(const QByteArray& json)
    {
        m_file.open();
        m_file.write(json);
        m_file.flush();
        qputenv("LUMO_ORVALE_SCENARIO", QFile::encodeName(m_file.fileName()));
    }
    ~Scenario() { qunsetenv("LUMO_ORVALE_SCENARIO"); }

private:
    QTemporaryFile m_file;
};

} // namespace sdkproc_test
