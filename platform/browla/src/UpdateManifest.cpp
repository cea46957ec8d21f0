/*
 * Reads an update manifest from JSON into a plain struct and orders dotted version strings. parse
 * fills a local copy, checks it and hands it over only at the end, so a refusal sets error and
 * leaves out as it was. A version is required in every case; the package fields are checked only
 * when requirePackage is set.
 */
#include "UpdateManifest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace browla {

namespace {

bool isHexDigest(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

bool UpdateManifest::parse(const std::string& json, bool requirePackage, UpdateManifest& out, std::string& error)
{
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = "manifest is not a JSON object";
        return false;
    }
    const QJsonObject root = doc.object();
    UpdateManifest m;
    m.version = root.value(QLatin1String("version")).toString().toStdString();
    m.msg = root.value(QLatin1String("msg")).toString().toStdString();
    m.strategy = root.value(QLatin1String("strategy")).toString().toStdString();
    m.url = root.value(QLatin1String("url")).toString().toStdString();
    // Lower-cased here because isHexDigest accepts only a to f in lower case.
    m.sha256 = root.value(QLatin1String("sha256")).toString().toLower().toStdString();
    m.signature = root.value(QLatin1String("signature")).toString().toStdString();
    const double size = root.value(QLatin1String("size")).toDouble(-1);
    // A missing, fractional or out-of-range size becomes 0, which the package check below refuses.
    // Under 9.0e15 a double still holds each whole number exactly.
    m.size = size >= 1 && size < 9.0e15 && std::floor(size) == size ? static_cast<int64_t>(size) : 0;
    if (m.version.empty()) {
        error = "manifest names no version";
        return false;
    }
    if (requirePackage) {
        if (m.strategy.empty() || m.url.empty()) {
            error = "manifest names no strategy or package";
            return false;
        }
        if (m.size <= 0) {
            error = "manifest gives no package size";
            return false;
        }
        if (!isHexDigest(m.sha256)) {
            error = "manifest gives no SHA-256 digest";
            return false;
        }
    }
    out = m;
    return true;
}

// Answers -1, 0 or 1 from the first part that differs. Missing parts count as 0, so "1.2" equals
// "1.2.0", and numbers compare by value, so "1.10" is above "1.9".
int UpdateManifest::compareVersions(const std::string& a, const std::string& b)
{
    const QStringList left = QString::fromStdString(a).split(QLatin1Char('.'));
    const QStringList right = QString::fromStdString(b).split(QLatin1Char('.'));
    const int n = std::max(left.size(), right.size());
    for (int i = 0; i < n; ++i) {
        const QString l = i < left.size() ? left.at(i) : QStringLiteral("0");
        const QString r = i < right.size() ? right.at(i) : QStringLiteral("0");
        bool lNumber = false, rNumber = false;
        const qulonglong lv = l.toULongLong(&lNumber);
        const qulonglong rv = r.toULongLong(&rNumber);
        // If either part is not a number, both compare as text: "0-beta" against "0" gives 1.
        if (lNumber && rNumber) {
            if (lv != rv)
                return lv < rv ? -1 : 1;
        } else if (const int c = QString::compare(l, r); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

} // namespace browla
