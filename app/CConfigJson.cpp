/*
 * Reads a JSON file into the public fields of one lazily created object. The constructor resets
 * the process-wide url and runs loadData(); callers then use the fields directly or through the
 * lookup methods. PureInstance() drops the object so that the next ShareInstance() reads the file
 * again, which is also when a changed test path takes effect.
 */
#include "CConfigJson.h"

#include "CLocalLog.h"

#include <browla/BrowlaApi.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
CConfigJson* s_instance = nullptr;
QString s_testPath;
// "url" lives beside the object, for the whole process.
QString s_url;
} // namespace

CConfigJson* CConfigJson::ShareInstance()
{
    // Creation takes no lock: the first call has to finish before other threads make theirs.
    if (!s_instance)
        s_instance = new CConfigJson();
    return s_instance;
}

// Pointers handed out earlier are invalid after this. The test path survives, and so does the url
// until the next construction.
void CConfigJson::PureInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

QString CConfigJson::configPath()
{
    if (!s_testPath.isEmpty())
        return s_testPath;
    return QCoreApplication::applicationDirPath() + "/../Resources/config.json";
}

void CConfigJson::setConfigPathForTest(const QString& path)
{
    s_testPath = path;
}

CConfigJson::CConfigJson()
{
    // The url outlives the object, so without this a load that returns early would leave the
    // previous file's value in place.
    s_url.clear();
    loadData();
}

QString CConfigJson::url() const
{
    char buf[1024] = {};
    if (Browla_GetBrowserDefaulURL(buf, sizeof(buf))) {
        // Keeps fromUtf8() inside the buffer even if the call filled all 1024 bytes; at most 1023
        // are used.
        buf[sizeof(buf) - 1] = '\0';
        return QString::fromUtf8(buf);
    }
    return s_url;
}

QString CConfigJson::serviceByKey(const QString& key) const
{
    return service.value(key);
}

QStringList CConfigJson::dynamicPPTDomainList(const QString& key) const
{
    // A multi-hash answers the most recently inserted value first: the reverse of the file's order.
    return dynamic_ppt_domain_list.values(key);
}

// Each early return leaves the initial values in place. Once the root is an object, the string
// fields are assigned whether or not their key exists, and a missing or wrongly typed one becomes
// empty.
void CConfigJson::loadData()
{
    QFile file(configPath());
    if (!file.exists()) {
        CLocalLog::ShareInstance()->log(QString("can't find config.json"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return;
    const QJsonObject root = doc.object();

    version = root.value("version").toString();
    app = root.value("app").toString();
    s_url = root.value("url").toString();
    ChannelID = root.value("ChannelID").toString();
    UpdateHost = root.value("UpdateHost").toString();

    const QJsonObject ppt = root.value("ppt_domain_list").toObject();
    for (auto it = ppt.begin(); it != ppt.end(); ++it)
        ppt_domain_list.insert(it.key(), it.value().toString());

    const QJsonObject dynamic = root.value("dynamic_ppt_domain_list").toObject();
    for (auto it = dynamic.begin(); it != dynamic.end(); ++it) {
        const QJsonArray hosts = it.value().toArray();
        // insert() on a multi-hash adds to the values under the key instead of replacing them, so
        // the whole array is kept.
        for (const QJsonValue& host : hosts)
            dynamic_ppt_domain_list.insert(it.key(), host.toString());
    }

    pptHost = root.value("pptHost").toString();
    for (const QJsonValue& host : root.value("pptHosts").toArray())
        pptHosts.append(host.toString());
    dcwHost = root.value("dcwHost").toString();
    dcwDomain = root.value("dcwDomain").toString();

    sensorsUrl = root.value("sensorsUrl").toString();

    const QJsonObject services = root.value("service").toObject();
    for (auto it = services.begin(); it != services.end(); ++it)
        service.insert(it.key(), it.value().toString());

    cookieDomain = root.value("cookieDomain").toString();
    classHost = root.value("classHost").toString();
    wop = root.value("wop").toString();
    login = root.value("login").toString();
    // A file without this key turns the setting off, although the field starts as true: toBool()
    // of an undefined value is false.
    ignoreProxy = root.value("ignoreProxy").toBool();
    flash2na = root.value("flash2na").toBool();
    // The contains() test preserves the default of true for a file without the key; a value that
    // isn't a boolean reads as false.
    zov2flash = root.contains("zov2flash") ? root.value("zov2flash").toBool() : true;

    qDebug() << "dynamic_ppt_domain_list" << dynamic_ppt_domain_list;
}
