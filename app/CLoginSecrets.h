#pragma once
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The secret fields of the remembered sign-ins under "login-students" ("Authorization", "userToken",
// "cacheString"). They live in the keychain, one item per student id holding the three as a compact JSON
// object, and never in the settings file. Keychain failures go to the local log without any value.
class CLoginSecrets
{
public:
    CLoginSecrets() = delete;

    static QString listKey(); // "login-students"
    static QString serviceName(); // the keychain service of the items
    static const QStringList& fields(); // the three secret field names

    // Completes every record of the list in map: a record that carries a secret in the file keeps it and takes
    // the missing ones from its keychain item; every other record takes all three from the item. Fields that
    // cannot be found read as empty text. Answers true when any record carried a secret in the file.
    static bool complete(QMap<QString, QVariant>& map);

    // Moves the secrets of the list in root into the keychain and out of root. Records with a student id store
    // (or replace) their item when they hold any secret; items of student ids no longer listed are deleted.
    // Nothing touches the keychain when root has no list.
    static void split(QJsonObject& root);
};
