/*
 * Carries the secret fields of the remembered sign-ins between the settings data and the keychain.
 * complete() fills the gaps in the list's records from the keychain; split() strips the same
 * fields from the JSON, stores them per student and then deletes the items of students who are no
 * longer listed. Both rely on fields() and serviceName(), so what split() stores is what
 * complete() later looks up. Keychain failures end in the log and are not reported to the caller.
 */
#include "CLoginSecrets.h"

#include "CLocalLog.h"

#include <Keychain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <atomic>

namespace {

// The keychain last reported as unavailable. The pointer is only compared, never followed; being
// atomic, it lets two threads that fail at once still log a single line.
std::atomic<const macos::Keychain*> g_reportedUnavailable { nullptr };

// One line per failure; a keychain that stopped answering gets one line for the whole run instead.
void logFailure(
    const macos::Keychain& keychain, const QString& what, const QString& studentId, const std::string& error)
{
    if (!keychain.available()) {
        // exchange() returns the earlier value: null at the first failure, so the line is logged,
        // and the same pointer at later ones, so they stay quiet.
        if (g_reportedUnavailable.exchange(&keychain) != &keychain)
            CLocalLog::ShareInstance()->log(
                QStringLiteral("keychain: not available for this run (%1); the sign-ins' secrets stay in memory")
                    .arg(QString::fromStdString(error)));
        return;
    }
    CLocalLog::ShareInstance()->log(
        QStringLiteral("keychain: %1 of student %2 failed: %3").arg(what, studentId, QString::fromStdString(error)));
}

// Gives text for values that are not strings too: a student id held as the number 42 becomes "42",
// and an absent field becomes empty text.
QString textOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// The three fields of a student's item; missing or unreadable items give none.
QJsonObject readItem(const QString& studentId)
{
    std::string data;
    std::string error;
    const auto keychain = macos::Keychain::shared();
    const auto status
        = keychain->read(CLoginSecrets::serviceName().toStdString(), studentId.toStdString(), data, error);
    // Only Failed is logged; a status that is neither Ok nor Failed leads to the same empty object
    // without a line.
    if (status == macos::Keychain::Status::Failed)
        logFailure(*keychain, QStringLiteral("reading the sign-in"), studentId, error);
    if (status != macos::Keychain::Status::Ok)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(data)).object();
}

} // namespace

QString CLoginSecrets::listKey()
{
    return QStringLiteral("login-students");
}

QString CLoginSecrets::serviceName()
{
    return QStringLiteral("com.brenzo.lumovenxo.login-students");
}

const QStringList& CLoginSecrets::fields()
{
    static const QStringList names { QStringLiteral("Authorization"), QStringLiteral("userToken"),
        QStringLiteral("cacheString") };
    return names;
}

bool CLoginSecrets::complete(QMap<QString, QVariant>& map)
{
    const auto it = map.find(listKey());
    if (it == map.end() || it->userType() != QMetaType::QVariantList)
        return false;
    bool inFile = false;
    QVariantList records = it->toList();
    for (QVariant& entry : records) {
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        QVariantMap record = entry.toMap();
        QStringList missing;
        for (const QString& field : fields()) {
            if (record.value(field).toString().isEmpty())
                missing << field;
        }
        // Fewer than three missing means the file held at least one secret. A record with only
        // userToken has two missing, and 2 < 3 sets the flag.
        if (missing.size() < fields().size())
            inFile = true;
        const QString studentId = record.value(QStringLiteral("studentId")).toString();
        // The keychain is asked only when something is missing and there is an id to ask for;
        // otherwise the empty object turns each missing field into empty text.
        const QJsonObject item = missing.isEmpty() || studentId.isEmpty() ? QJsonObject() : readItem(studentId);
        for (const QString& field : missing)
            record.insert(field, textOf(item.value(field)));
        // record is a copy, and so is the list, so changes are written back twice: here into the
        // list, and after the loop into the map.
        entry = record;
    }
    *it = records;
    return inFile;
}

void CLoginSecrets::split(QJsonObject& root)
{
    const auto it = root.find(listKey());
    if (it == root.end() || !it->isArray())
        return;
    const std::string service = serviceName().toStdString();
    const auto keychain = macos::Keychain::shared();
    QSet<QString> listed;
    QJsonArray records = it->toArray();
    for (int i = 0; i < records.size(); ++i) {
        if (!records[i].isObject())
            continue;
        QJsonObject record = records[i].toObject();
        QJsonObject secrets;
        bool any = false;
        for (const QString& field : fields()) {
            const QString value = textOf(record.value(field));
            any = any || !value.isEmpty();
            secrets.insert(field, value);
            // Removed before the id is looked at, so a record without an id leaves no secret in
            // root either.
            record.remove(field);
        }
        records[i] = record;
        const QString studentId = textOf(record.value(QStringLiteral("studentId")));
        if (studentId.isEmpty())
            continue;
        // Must come before the check for secrets: a student listed without any secret still has to
        // keep the item out of the deletion below.
        listed.insert(studentId);
        // A record without any secret (its item could not be read) leaves the item as it is.
        if (!any)
            continue;
        std::string error;
        const QByteArray data = QJsonDocument(secrets).toJson(QJsonDocument::Compact);
        if (keychain->store(service, studentId.toStdString(), data.toStdString(), error) != macos::Keychain::Status::Ok)
            logFailure(*keychain, QStringLiteral("storing the sign-in"), studentId, error);
    }
    *it = records;

    std::vector<std::string> accounts;
    std::string error;
    // Without the account list there is nothing to compare with, so the clean-up is skipped; the
    // items stored above stay.
    if (keychain->accounts(service, accounts, error) != macos::Keychain::Status::Ok) {
        logFailure(*keychain, QStringLiteral("listing the sign-ins"), QStringLiteral("(all)"), error);
        return;
    }
    for (const std::string& account : accounts) {
        const QString studentId = QString::fromStdString(account);
        if (listed.contains(studentId))
            continue;
        if (keychain->remove(service, account, error) == macos::Keychain::Status::Failed)
            logFailure(*keychain, QStringLiteral("removing the sign-in"), studentId, error);
    }
}
