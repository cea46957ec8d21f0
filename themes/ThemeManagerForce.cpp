// The skin a class starts with: the one the school forces once, else the one the student had last.
#include "ThemeManager.h"

#include "CLocalLog.h"
#include "ParseJson.h"
#include "ThemeFiles.h"
#include "reportLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTextStream>

namespace {

// The callers tell these apart: for the forced skin, Missing means that it still has to be
// applied, while Unreadable means that nothing is applied.
enum class IdFile { Missing, Unreadable, Read };

// The ids of an id file, one per line (a line that is no number counts as 0); blank lines hold none.
IdFile readIdFile(const QString& path, QList<int>& ids)
{
    // An empty path, which cacheFile() returns without a cache root, counts as a missing file.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return IdFile::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return IdFile::Unreadable;
    QTextStream in(&file);
    // A file with the lines "12", "" and "abc" yields the ids 12 and 0.
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            ids.append(line.toInt());
    }
    // A file that holds only blank lines is treated as if it did not exist.
    return ids.isEmpty() ? IdFile::Missing : IdFile::Read;
}

} // namespace

// The reply decides how the class starts: onForceReply() either requests the forced skin or turns
// to the remembered one through historyThemeIdFileExist().
void ThemeManager::requestForceTheme()
{
    const QString url = skinRequestUrl(m_classId, m_userId, QStringLiteral("pcapp/theme/force"));
    reportLog::qos(QStringLiteral("app_theme_themeManager_requestForceTheme"), QStringLiteral("url: %1").arg(url));
    // A new class: a cancel or a pick of an earlier one has no say over its skin.
    m_cancelUpdate = false;
    m_isSkinning = false;
    getSkinRequest(url, {}, [this](QNetworkReply* reply) { onForceReply(reply); });
}

void ThemeManager::onForceReply(QNetworkReply* reply)
{
    const QString event = QStringLiteral("app_theme_themeManager_requestForceTheme");
    const SkinReply result = readReply(reply, event);
    // A failed request does not fall back on the remembered skin; only a valid reply without a
    // forced skin does.
    if (!result.ok)
        return;
    CLocalLog::ShareInstance()->log(QStringLiteral("requestForceTheme success!"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(result.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    // An explicit JSON null and a missing or otherwise typed "data" differ only in the text
    // reported; both lead to the remembered skin.
    if (data.isNull() || !data.isObject()) {
        reportLog::qos(event,
            data.isNull() ? QStringLiteral("data.isNull, no force theme")
                          : QStringLiteral("data is no object, no force theme"));
        historyThemeIdFileExist();
        return;
    }
    ThemeInfo forced;
    ParseJson::parseForceThemeInfoFromJson(result.body, forced);
    const int forcedId = forced.themeId;
    const QString path = ThemeFiles::cacheFile(QStringLiteral("forceThemeId.txt"));
    reportLog::qos(event, QStringLiteral("forceThemeId: %1, forceThemeIdTxtPath: %2").arg(forcedId).arg(path));
    QList<int> ids;
    // With 12 in the file, a forced 12 has had its turn and the remembered skin is used. A forced
    // 15 is requested and replaces the 12, so a later 12 would be forced again.
    switch (readIdFile(path, ids)) {
    case IdFile::Missing:
        reportLog::qos(event, QStringLiteral("forceThemeId.txt not exists"));
        break;
    case IdFile::Unreadable:
        reportLog::qos(event, QStringLiteral("forceThemeId.txt open fail, default theme"));
        // Whether the skin was forced before cannot be told here, so no skin is requested at all.
        return;
    case IdFile::Read:
        if (ids.contains(forcedId)) {
            reportLog::qos(event, QStringLiteral("lastForceThemeId = forceThemeId, not force"));
            historyThemeIdFileExist();
            return;
        }
        reportLog::qos(event, QStringLiteral("used forceThemeId: %1").arg(forcedId));
        break;
    }
    emit signal_updatingTheme(30);
    slot_themeInfoListRequest(forcedId);
    // Recorded as soon as the request is sent, whatever its reply will be. Without a cache root
    // nothing is written, and the skin is forced again next time.
    writeIdFile(QStringLiteral("forceThemeId.txt"), forcedId);
}

// Without a usable file no signal is emitted and no request is sent.
void ThemeManager::historyThemeIdFileExist()
{
    const QString event = QStringLiteral("app_theme_themeManager_historyThemeIdFile");
    QList<int> ids;
    switch (readIdFile(ThemeFiles::cacheFile(QStringLiteral("historyThemeId.txt")), ids)) {
    case IdFile::Missing:
        reportLog::qos(event, QStringLiteral("historyThemeId.txt not exists, default theme"));
        return;
    case IdFile::Unreadable:
        reportLog::qos(event, QStringLiteral("historyThemeId.txt open fail, default theme"));
        return;
    case IdFile::Read:
        break;
    }
    emit signal_updatingTheme(30);
    // Each call replaces the request before it, so with the ids 5 and 9 only the reply for 9 is
    // applied. writeIdFile() stores a single id, so a file written by it gives one round.
    for (int id : ids) {
        reportLog::qos(event, QStringLiteral("historyThemeId: %1").arg(id));
        slot_themeInfoListRequest(id);
    }
}
