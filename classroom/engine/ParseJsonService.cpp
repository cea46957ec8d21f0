/*
 * Reads the replies of the classroom service into records. Some readers insist on a root that is
 * an object, while the others go through the syntax helpers below, which accept any text that
 * parses and then look at "data". An object reader fails when "data" has another shape, but an
 * array reader treats that as an empty list and succeeds. Theme details are read in one place for
 * both the forced theme and the theme list.
 */
#include "JsonRead.h"
#include "ParseJson.h"

#include <QDebug>

#include <limits>

namespace {

// The syntax check: any text that parses; a root that is no object reads as an empty object.
bool syntaxRoot(const QByteArray& body, QJsonObject& root)
{
    bool ok = false;
    const QJsonDocument doc = JsonRead::parse(body, &ok);
    if (!ok)
        return false;
    // object() gives an empty object when the root is an array, so callers then find no "data" and
    // follow their own rule for that.
    root = doc.object();
    return true;
}

// The syntax check and the root's "data" object; a "data" that is no object fails, told to log when given.
bool syntaxData(const QByteArray& body, QJsonObject& data, void (*log)(const QString&) = nullptr,
    const QString& failLog = QString())
{
    QJsonObject root;
    if (!syntaxRoot(body, root))
        return false;
    const QJsonValue value = root.value(QStringLiteral("data"));
    if (!value.isObject()) {
        // Only a wrong or missing "data" is logged; a text that does not parse fails earlier
        // without a log line. The output object is left as it was in both cases.
        if (log)
            log(failLog);
        return false;
    }
    data = value.toObject();
    return true;
}

// The syntax check, then read on each element of the root's "data" array as an object (none when it is no array).
template <typename Read> bool syntaxDataArray(const QByteArray& body, Read read)
{
    QJsonObject root;
    if (!syntaxRoot(body, root))
        return false;
    const QJsonValue data = root.value(QStringLiteral("data"));
    // A missing or differently shaped "data" still leads to true, so callers can't tell it from an
    // empty array.
    if (data.isArray()) {
        for (const QJsonValue& v : data.toArray())
            read(JsonRead::object(v));
    }
    return true;
}

ThemeInfo readThemeInfo(const QJsonObject& o)
{
    ThemeInfo theme;
    theme.themeId = JsonRead::integer(o.value(QStringLiteral("themeId")));
    theme.enName = JsonRead::text(o.value(QStringLiteral("enName")));
    theme.cnName = JsonRead::text(o.value(QStringLiteral("cnName")));
    theme.preImage = JsonRead::text(o.value(QStringLiteral("preImage")));
    theme.applyType = JsonRead::integer(o.value(QStringLiteral("applyType")));
    theme.isNew = JsonRead::integer(o.value(QStringLiteral("isNew")));
    return theme;
}

} // namespace

QString ParseJson::parseClassURLFromJson(const QByteArray& body, ClassInfo& info)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(body, &isObject);
    if (!isObject)
        return QString();
    // Past this point the reader no longer fails: fields are written whatever "data" holds, and
    // success shows only in a non-empty URL.
    const QJsonObject data = JsonRead::object(root.value(QStringLiteral("data")));
    info.classroomURL = JsonRead::text(data.value(QStringLiteral("classroomURL")));
    info.teacherId = JsonRead::idText(data.value(QStringLiteral("teacherId")), false);
    info.classId = JsonRead::idText(data.value(QStringLiteral("classId")), true);
    info.classroom = JsonRead::text(data.value(QStringLiteral("classroom")));
    info.vendor = JsonRead::integer(data.value(QStringLiteral("vendor")));
    info.lineCode = JsonRead::integer(data.value(QStringLiteral("lineCode")));
    info.supplierCode = JsonRead::integer(data.value(QStringLiteral("supplierCode")));
    // The start is in milliseconds since 1970. It is read as unsigned, and a value above the
    // signed 64-bit maximum would turn negative when converted, so 9223372036854775808 is replaced
    // by 0, the start of 1970.
    const quint64 start = JsonRead::unsigned64(data.value(QStringLiteral("scheduledDateTime")));
    info.startTime
        = QDateTime::fromMSecsSinceEpoch(start > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(start));
    // The duration is in minutes: 40 gives 2400 seconds. Widening to 64 bits before multiplying
    // keeps a large value from overflowing. The end depends on startTime, so that must be set
    // first.
    info.endTime = info.startTime.addSecs(qint64(JsonRead::integer(data.value(QStringLiteral("classDuration")))) * 60);
    return info.classroomURL;
}

int ParseJson::parseStarNumFromJson(const QByteArray& body)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(body, &isObject);
    return isObject ? JsonRead::integer(root.value(QStringLiteral("data"))) : 0;
}

bool ParseJson::parseClassTitleInfoFromJson(
    const QByteArray& body, QString& lessonName, QString& level, QString& unitName)
{
    QJsonObject data;
    // localLog is private, but it can be handed to the free helper because its address is taken
    // inside a member. The logged text differs from this method's name, so search the log for the
    // text itself.
    if (!syntaxData(body, data, &localLog, QStringLiteral("parseLessonInfoFromJson false")))
        return false;
    const QJsonObject unit = JsonRead::object(data.value(QStringLiteral("unitDTO")));
    lessonName
        = JsonRead::text(JsonRead::object(data.value(QStringLiteral("lessonDto"))).value(QStringLiteral("name")));
    unitName = JsonRead::text(unit.value(QStringLiteral("nameInLevel")));
    level = JsonRead::text(unit.value(QStringLiteral("level")));
    // Turns the service's form into display text: "LEVEL_3" becomes "Level_3" and then "Level 3".
    // The first replacement is case-sensitive and the second changes every underscore.
    level.replace(QStringLiteral("LEVEL"), QStringLiteral("Level"));
    level.replace(QLatin1Char('_'), QLatin1Char(' '));
    return true;
}

bool ParseJson::parseRoomUserInfoFromJson(const QByteArray& body, UserData& student, UserData& teacher)
{
    QJsonObject data;
    if (!syntaxData(body, data, &localLog, QStringLiteral("parseTeacherNameFromJson false")))
        return false;
    const QJsonObject s = JsonRead::object(data.value(QStringLiteral("student")));
    if (!s.isEmpty()) {
        student.name = JsonRead::text(s.value(QStringLiteral("name")));
        student.englishName = JsonRead::text(s.value(QStringLiteral("englishName")));
        student.id = JsonRead::idText(s.value(QStringLiteral("id")), false);
        student.role = MEMBER_ROLE_STUDENT;
        student.avatar = JsonRead::text(s.value(QStringLiteral("avatarUrl")));
        // For students "avatar" is only compared with "default", while the picture address comes
        // from "avatarUrl".
        student.isDefaultAvatar = JsonRead::text(s.value(QStringLiteral("avatar"))) == QLatin1String("default");
        student.isMale = JsonRead::text(s.value(QStringLiteral("gender"))) == QLatin1String("MALE");
    }
    const QJsonObject t = JsonRead::object(data.value(QStringLiteral("teacher")));
    if (!t.isEmpty()) {
        teacher.name = JsonRead::text(t.value(QStringLiteral("showName")));
        teacher.id = JsonRead::idText(t.value(QStringLiteral("id")), false);
        teacher.role = MEMBER_ROLE_TEACHER;
        teacher.avatar = JsonRead::text(t.value(QStringLiteral("avatar")));
        // These values are fixed, not read from the reply. Setting them clears what a reused
        // record may hold from an earlier person.
        teacher.isDefaultAvatar = true;
        teacher.englishName.clear();
        teacher.isMale = false;
    }
    return true;
}

bool ParseJson::parseHelpIssueFromJson(const QByteArray& body, std::map<QString, std::vector<ClassHelpIssue>>& issues)
{
    issues.clear();
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(body, &isObject);
    if (!isObject)
        return false;
    for (const QJsonValue& v : JsonRead::array(root.value(QStringLiteral("data")))) {
        const QJsonObject element = JsonRead::object(v);
        const QString helpType = JsonRead::text(element.value(QStringLiteral("helpType")));
        std::vector<ClassHelpIssue> list;
        for (const QJsonValue& i : JsonRead::array(element.value(QStringLiteral("issueList")))) {
            const QJsonObject o = JsonRead::object(i);
            ClassHelpIssue issue;
            issue.id = JsonRead::integer(o.value(QStringLiteral("id")));
            issue.enIssue = JsonRead::text(o.value(QStringLiteral("enIssue")));
            issue.cnIssue = JsonRead::text(o.value(QStringLiteral("cnIssue")));
            issue.proposal = JsonRead::text(o.value(QStringLiteral("proposal")));
            list.push_back(issue);
        }
        qDebug() << "issueList = " << list.size();
        // Types without issues get no key. If a help type occurs twice, the later non-empty list
        // replaces the earlier one instead of being joined to it.
        if (!list.empty())
            issues[helpType] = list;
    }
    return true;
}

bool ParseJson::parseThemeCategoryFromJson(const QByteArray& body, QList<ThemeCategory>& categories)
{
    qDebug() << "-------------------parseThemeCategoryFromJson";
    // The lambda holds categories by reference, which is fine because syntaxDataArray calls it
    // before returning and does not keep it.
    return syntaxDataArray(body, [&categories](const QJsonObject& o) {
        ThemeCategory category;
        category.categoryId = JsonRead::integer(o.value(QStringLiteral("categoryId")));
        category.name = JsonRead::text(o.value(QStringLiteral("name")));
        category.enName = JsonRead::text(o.value(QStringLiteral("enName")));
        category.imgUrl = JsonRead::text(o.value(QStringLiteral("imgUrl")));
        categories.append(category);
    });
}

bool ParseJson::parseForceThemeInfoFromJson(const QByteArray& body, ThemeInfo& theme)
{
    QJsonObject data;
    if (!syntaxData(body, data, &localLog, QStringLiteral("parseForceThemeInfoFromJson false")))
        return false;
    // The whole record is replaced, but only after the checks, so on failure the caller's theme
    // stays as it was.
    theme = readThemeInfo(data);
    return true;
}

bool ParseJson::parseThemeListFromJson(const QByteArray& body, ThemeCategoryList& page)
{
    qDebug() << "-------------------parseThemeListFromJson";
    QJsonObject data;
    // No log function is given, so a reply without a "data" object fails silently here, unlike the
    // forced theme.
    if (!syntaxData(body, data))
        return false;
    page.totalPage = JsonRead::integer(data.value(QStringLiteral("totalPage")));
    page.curPage = JsonRead::integer(data.value(QStringLiteral("curPage")));
    // A missing "themes" array is no error: the page numbers are still taken over and true is
    // returned.
    const QJsonValue themes = data.value(QStringLiteral("themes"));
    if (themes.isArray()) {
        for (const QJsonValue& v : themes.toArray())
            page.themes.append(readThemeInfo(JsonRead::object(v)));
    }
    return true;
}

bool ParseJson::parseThemesFromJson(const QByteArray& body, QList<ClassTheme>& themes)
{
    qDebug() << "-------------------parseThemesFromJson";
    // Entries are added in reply order behind those already in the list.
    return syntaxDataArray(body, [&themes](const QJsonObject& o) {
        ClassTheme theme;
        theme.id = JsonRead::integer(o.value(QStringLiteral("id")));
        theme.enName = JsonRead::text(o.value(QStringLiteral("enName")));
        theme.cnName = JsonRead::text(o.value(QStringLiteral("cnName")));
        theme.url = JsonRead::text(o.value(QStringLiteral("url")));
        themes.append(theme);
    });
}
