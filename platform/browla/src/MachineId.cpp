/*
 * Derives a stable identifier by hashing the first usable network hardware address, or the first
 * line of the machine id file when there is none.
 */
#include "browla/MachineId.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace browla {
namespace {

constexpr int kLoopbackType = 772; // ARPHRD_LOOPBACK

QByteArray firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readLine().trimmed();
}

// True for an empty address too; the caller tests for that separately.
bool isZeroMac(const QByteArray& mac)
{
    for (char c : mac) {
        if (c != '0' && c != ':')
            return false;
    }
    return true;
}

std::string md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper().toStdString();
}

} // namespace

std::string machineIdFrom(const std::string& netClassDir, const std::string& machineIdFile)
{
    const QDir net(QString::fromStdString(netClassDir));
    // Sorting by name makes the choice repeatable: with the same interfaces, the same one comes
    // first.
    const QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name == QLatin1String("lo"))
            continue;
        const QString dir = net.filePath(name);
        // Catches loopback interfaces that go by another name than "lo".
        if (firstLine(dir + "/type").toInt() == kLoopbackType)
            continue;
        // Lower-cased before hashing, because the same address in other letter case would give
        // another id.
        const QByteArray mac = firstLine(dir + "/address").toLower();
        if (!mac.isEmpty() && !isZeroMac(mac))
            return md5Hex(mac);
    }
    const QByteArray id = firstLine(QString::fromStdString(machineIdFile));
    // Empty when neither source gives anything, rather than the hash of an empty text, which would
    // be the same on every such machine.
    return id.isEmpty() ? std::string() : md5Hex(id);
}

} // namespace browla
