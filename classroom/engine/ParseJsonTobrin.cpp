/*
 * Reads one service reply into a TobrinQueryResult. After a partial reset,
 * parseTobrinQueryFromJson handles the event, help and demo sections independently, skipping those
 * that are absent or empty. readHelpSide runs once for each side with that side's keys and
 * markers. Fields outside the reset keep the caller's values when their section is missing.
 */
#include "JsonRead.h"
#include "ParseJson.h"

namespace {

// The tests run in order: request, cancel, resolved, none. A request marker counts only with a
// non-empty list; "TeacherHavingProblem" with an empty list falls through to -1.
void readHelpSide(const QJsonObject& help, const QString& statusKey, const QString& requestMarker,
    const QString& listKey, const QString& resolvedMarker, Tobrin_Help_Impl& side)
{
    const QString status = JsonRead::text(help.value(statusKey));
    QJsonArray list;
    if (status.contains(requestMarker, Qt::CaseSensitive))
        list = JsonRead::array(help.value(listKey));
    if (!list.isEmpty()) {
        side.status = 1;
        for (const QJsonValue& v : list) {
            const QJsonObject issue = JsonRead::object(v);
            // Inserting into the map replaces an equal id, so the last issue with that id wins.
            side.issues.insert(JsonRead::integer(issue.value(QStringLiteral("id"))),
                JsonRead::text(issue.value(QStringLiteral("cnIssue"))));
        }
    } else if (status.contains(QLatin1String("Cancel"), Qt::CaseInsensitive)) {
        side.status = 2;
    } else if (status.contains(resolvedMarker, Qt::CaseInsensitive)) {
        // Case is ignored here, so the teacher's marker "Solved" also matches a status such as
        // "TeacherResolved".
        side.status = 0;
    } else {
        side.status = -1;
    }
}

} // namespace

bool ParseJson::parseTobrinQueryFromJson(const QByteArray& body, TobrinQueryResult& result)
{
    result.eventType.clear();
    result.newEventType.clear();
    result.teacherHelp.status = -1;
    result.studentHelp.status = -1;

    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(body, &isObject);
    if (!isObject)
        return false;

    const QJsonObject event = JsonRead::object(root.value(QStringLiteral("event")));
    if (!event.isEmpty()) {
        result.eventType = JsonRead::text(event.value(QStringLiteral("type")));
        result.newEventType = JsonRead::text(event.value(QStringLiteral("newType")));
        result.msg = JsonRead::text(event.value(QStringLiteral("msg")));
        result.eventSwitch = JsonRead::flag(event.value(QStringLiteral("eventSwitch")));
        // lineCode stands at the root, beside the event object, but is taken only when there is an
        // event.
        result.lineCode = QString::number(JsonRead::integer(root.value(QStringLiteral("lineCode"))));
    }

    const QJsonObject help = JsonRead::object(root.value(QStringLiteral("help")));
    if (!help.isEmpty()) {
        readHelpSide(help, QStringLiteral("TEACHER_STATUS"), QStringLiteral("TeacherHavingProblem"),
            QStringLiteral("TEACHER"), QStringLiteral("Solved"), result.teacherHelp);
        readHelpSide(help, QStringLiteral("STUDENT_STATUS"), QStringLiteral("StudentHavingProblem"),
            QStringLiteral("STUDENT"), QStringLiteral("StudentResolved"), result.studentHelp);
    }

    const QJsonObject demo = JsonRead::object(root.value(QStringLiteral("projectDemo")));
    if (!demo.isEmpty()) {
        // Without the key the earlier status stays, so a missing status is not mistaken for 0.
        if (demo.contains(QStringLiteral("status")))
            result.projectDemoStatus = JsonRead::integer(demo.value(QStringLiteral("status")));
        const QJsonArray urls = JsonRead::array(demo.value(QStringLiteral("urls")));
        if (!urls.isEmpty())
            result.projectDemoUrl = JsonRead::text(urls.at(0));
    }
    return true;
}
