#pragma once
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

// The bundle's read-only "config.json", loaded once by the first ShareInstance() and only read afterwards
// (also from worker threads). Fields keep their initial values when the file is missing or not a JSON object.
class CConfigJson
{
public:
    static CConfigJson* ShareInstance();
    static void PureInstance();

    // The file a new instance loads: the bundle's Resources folder unless a test has set another path.
    static QString configPath();
    // Test seam: the path the next instance loads; an empty path restores the bundle's file.
    static void setConfigPathForTest(const QString& path);

    // The framework's start page when it gives one, else the file's "url".
    QString url() const;
    // The member of "service" under key; empty when absent.
    QString serviceByKey(const QString& key) const;
    // The hosts under key of "dynamic_ppt_domain_list", last array element first; empty when absent.
    QStringList dynamicPPTDomainList(const QString& key) const;

    QString version;
    QString app;
    QString ChannelID;
    QString UpdateHost;
    QHash<QString, QString> ppt_domain_list;
    QMultiHash<QString, QString> dynamic_ppt_domain_list;
    // Slide hosts: "pptHost" of the own line, "pptHosts" of the vendor line in order.
    QString pptHost;
    QStringList pptHosts;
    // Interactive courseware: "dcwHost", the outside vendor's courseware container host, and "dcwDomain", the
    // default courseware domain handed to that container.
    QString dcwHost;
    QString dcwDomain;
    QString sensorsUrl;
    QHash<QString, QString> service;
    QString cookieDomain;
    QString classHost;
    QString wop;
    QString login;
    bool ignoreProxy = true;
    bool flash2na = false;
    bool zov2flash = true;

private:
    CConfigJson();
    ~CConfigJson() = default;
    CConfigJson(const CConfigJson&) = delete;
    CConfigJson& operator=(const CConfigJson&) = delete;

    void loadData();
};
