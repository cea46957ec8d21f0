// A stand-in for brenzosdk in the parent-side tests: connects like the child, optionally writes one frame record
// into a segment (FAKE_CHILD_RECORD="<local|setting|remote>,<width>,<height>,<size>"), sends the bytes of the
// file named by FAKE_CHILD_SCRIPT unchanged, and stays until the parent closes the connection.
#include "MacSharedMemory.h"
#include "OrvaleFrameRecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QStringList>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 7)
        return 2;
    const QStringList record = qEnvironmentVariable("FAKE_CHILD_RECORD").split(',');
    MacSharedMemory segment;
    if (record.size() == 4) {
        const int index = record[0] == "local" ? 4 : record[0] == "setting" ? 5 : 6;
        segment.setKey(QString::fromLocal8Bit(argv[index]));
        if (!segment.attach(kOrvaleFrameRecordSize))
            return 3;
        auto rec = std::make_unique<OrvaleFrameRecord>();
        std::memset(rec.get(), 0x5A, sizeof(OrvaleFrameRecord));
        std::strcpy(rec->type, "CAPTURE_VIDEO_REMOTE_DATA");
        std::strcpy(rec->second, "fake");
        rec->width = record[1].toInt();
        rec->height = record[2].toInt();
        rec->size = record[3].toUInt();
        rec->last = 7;
        segment.write(rec.get(), kOrvaleFrameRecordSize);
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[3]));
    if (!socket.waitForConnected(5000))
        return 4;
    QFile script(qEnvironmentVariable("FAKE_CHILD_SCRIPT"));
    if (script.open(QIODevice::ReadOnly)) {
        socket.write(script.readAll());
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
    }
    while (socket.state() == QLocalSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        socket.readAll();
    }
    return 0;
}
