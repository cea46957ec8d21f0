/*
 * Gives the JSON readers and builders one common signature, so that a caller can pick one by
 * number and feed it raw bytes. call() creates new output variables for the chosen case, runs it
 * and boils the outcome down to a bool; nothing is kept between calls. Cases below firstBuilder
 * may return either value, while from there on false means that a builder produced something other
 * than a JSON object. The case numbers, the named constants and readerCount have to be changed
 * together.
 */
#pragma once
// Every reader of the classroom's JSON texts behind one index, for the fuzzer and the malformed-input tests.
#include "ParseJson.h"

#include <QByteArray>
#include <QJsonDocument>

namespace readercalls {

// Input that is malformed or not an object becomes an empty object, so the caller's reader still
// runs.
inline QJsonObject asObject(const QByteArray& input)
{
    return QJsonDocument::fromJson(input).object();
}

// A builder's output must always be one JSON object.
inline bool isObjectText(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).isObject();
}

// Readers from this index on are builders whose result must be true for any input.
constexpr unsigned firstBuilder = 41;
// The courseware and file-name checks, which answer for any text.
constexpr unsigned idCheck = 40;
// These two repeat case numbers of the switch in call() and must follow if the cases are
// renumbered.
constexpr unsigned themeCategories = 23;
constexpr unsigned oldThemes = 26;

// How many readers and builders call() knows.
constexpr unsigned readerCount = 47;

// Runs reader number index (taken modulo count()) on input; returns whether the reader reported success.
inline bool call(unsigned index, const QByteArray& input)
{
    // Bytes that are not valid UTF-8 are replaced here, so cases using text see a repaired string,
    // while cases using input get the raw bytes.
    const QString text = QString::fromUtf8(input);
    // Index 47 wraps to case 0 and 48 to case 1. A new case 47 would stay unreachable until
    // readerCount is raised to 48.
    switch (index % readerCount) {
    case 0:
        // Tests for null, not for empty: an empty but non-null string still counts as success.
        return !ParseJson::parseTypeFromSignalCommonCallbackJson(input).isNull();
    case 1:
        return !ParseJson::parseDataFromSignalCommonCallbackJson(input).isNull();
    case 2: {
        UserData s, t;
        RoomData r;
        QDateTime time;
        return ParseJson::parseFromAuthInfoFetchedJson(input, s, t, r, time);
    }
    case 3: {
        PPTData p;
        QString url;
        return ParseJson::parseFromPPTPresentationJson(input, p, url);
    }
    case 4: {
        int page = 0;
        return ParseJson::parseFromPPTSlideChangeJson(input, page);
    }
    case 5: {
        RoomMemberData m;
        return ParseJson::parseFromEnterRoomJson(input, m);
    }
    case 6: {
        RoomMemberData m;
        return ParseJson::parseFromLeaveRoomJson(input, m);
    }
    case 7: {
        QList<VPoint> points;
        QColor color;
        return ParseJson::parseFromPPTDrawLineJson(input, points, color);
    }
    case 8: {
        bool added = false;
        // No return value is used here, so the star flag itself stands for success.
        ParseJson::parseFromStartEventJson(input, added);
        return added;
    }
    case 9: {
        std::vector<ChatMsgData> messages;
        return ParseJson::parseFromChatMsgEventJson(input, messages);
    }
    case 10: {
        QString uid;
        return ParseJson::parseFromUserRoomEVNEventJson(input, uid);
    }
    case 11: {
        QString out;
        return ParseJson::parseDataFromEventJson(input, out);
    }
    case 12: {
        QString out;
        return ParseJson::parseDataArrayFromEventJson(input, out);
    }
    case 13: {
        QString localId, uid;
        return ParseJson::parseRemoteControlRequestEventJson(input, localId, uid);
    }
    case 14: {
        QString type;
        int value = 0;
        return ParseJson::parseRemoteControlDeviceSettingEventJson(input, type, value);
    }
    case 15:
        // Any status but "remoteClose" counts as success, including the empty string given for an
        // element without "state".
        return ParseJson::parseRemoteVideoStatusFromJson(input) != QLatin1String("remoteClose");
    case 16: {
        __tagCameraListInfo cameras;
        ParseJson::parseCameraInfoFromJson(input.toStdString(), cameras);
        // Success means that at least one device was found, because the outcome is visible only in
        // the list.
        return !cameras.devices.empty();
    }
    case 17: {
        __tagMicListInfo mics;
        ParseJson::parseMicInfoFromJson(input.toStdString(), mics);
        return !mics.devices.empty();
    }
    case 18: {
        ClassInfo info;
        return !ParseJson::parseClassURLFromJson(input, info).isEmpty();
    }
    case 19:
        // A count of zero stars is reported as no success, whether it was read or is a fallback.
        return ParseJson::parseStarNumFromJson(input) != 0;
    case 20: {
        QString lesson, level, unit;
        return ParseJson::parseClassTitleInfoFromJson(input, lesson, level, unit);
    }
    case 21: {
        UserData s, t;
        return ParseJson::parseRoomUserInfoFromJson(input, s, t);
    }
    case 22: {
        std::map<QString, std::vector<ClassHelpIssue>> issues;
        return ParseJson::parseHelpIssueFromJson(input, issues);
    }
    case 23: {
        QList<ThemeCategory> categories;
        return ParseJson::parseThemeCategoryFromJson(input, categories);
    }
    case 24: {
        ThemeInfo theme;
        return ParseJson::parseForceThemeInfoFromJson(input, theme);
    }
    case 25: {
        ThemeCategoryList page;
        return ParseJson::parseThemeListFromJson(input, page);
    }
    case 26: {
        QList<ClassTheme> themes;
        return ParseJson::parseThemesFromJson(input, themes);
    }
    case 27: {
        TobrinQueryResult result;
        return ParseJson::parseTobrinQueryFromJson(input, result);
    }
    case 28: {
        // The type of the output variable selects the overload: an object here, an array in the
        // next case. Cases 37 and 38 do the same.
        QJsonObject o;
        return ParseJson::paserFormOrvaleJson(input, o);
    }
    case 29: {
        QJsonArray a;
        return ParseJson::paserFormOrvaleJson(input, a);
    }
    case 30: {
        PPTData p;
        return ParseJson::parsePPTInfoFromJson_bz(text, p);
    }
    case 31: {
        QList<VPoint> points;
        QColor color;
        return ParseJson::parsePPTLineInfoFromJson_bz(text, points, color);
    }
    case 32: {
        ChatMsgData m;
        return ParseJson::parseChatMsgFromJson_bz(input, m);
    }
    case 33: {
        bool added = false;
        return ParseJson::parseStarActionFromJson_bz(input, added);
    }
    case 34: {
        RoomMemberData m;
        // This reader takes a parsed object instead of bytes, so bad JSON reaches it as an empty
        // object.
        return ParseJson::parseRoomMemberInfoFromJson_bz(asObject(input), m);
    }
    case 35: {
        PPTData p;
        std::vector<ChatMsgData> messages;
        QMap<MemberRole, RoomMemberData> members;
        return ParseJson::parseHistoryInfoFromJson_bz(input, p, messages, members);
    }
    case 36:
        return ParseJson::parseClassInfoFromJson_bz(input);
    case 37: {
        QJsonObject o;
        return ParseJson::paserFormParlixSDKJson(input, o);
    }
    case 38: {
        QJsonArray a;
        return ParseJson::paserFormParlixSDKJson(input, a);
    }
    case 39:
        return !ParseJson::parseBoardDataFromJson_bz(text).isEmpty();
    case 40: {
        PPTData p;
        // Nothing is parsed here: the whole input becomes the document id that is checked.
        p.docId = text;
        return p.hasSafeDocId();
    }
    // The builders take outside texts too: they must produce valid JSON for any of them.
    case 41:
        return isObjectText(ParseJson::buildPPTDrawLineJson(ClassInfo(), text));
    case 42: {
        ClassInfo info;
        // The input goes in twice, as the sender's alias and as the message, so both places must
        // be escaped properly.
        info.alias = text;
        return isObjectText(ParseJson::buildChatMsgJson_bz(info, text));
    }
    case 43:
        return isObjectText(ParseJson::buildLineJson_bz(ClassInfo(), text));
    case 44:
        return isObjectText(ParseJson::buildOpenVideoJson(input.toStdString(), input.toStdString(), true));
    case 45: {
        __tagCameraListInfo cameras;
        __tagMicListInfo mics;
        // The device lists come from the same input, so device texts from outside reach the
        // builder too. Input that yields no devices leaves the lists empty, and the result must
        // still be an object.
        ParseJson::parseCameraInfoFromJson(input.toStdString(), cameras);
        ParseJson::parseMicInfoFromJson(input.toStdString(), mics);
        __tagDeviceBase none;
        return isObjectText(ParseJson::buildRemoteControlDeviceListJson(text, text, cameras, mics, none, none));
    }
    case 46:
        return isObjectText(ParseJson::buildVendorStartOptionsJson(text, text, text));
    }
    // Not reached while the cases cover 0 to readerCount - 1. If readerCount grew without a new
    // case, the fuzzer would land here and abort, since such an index lies above firstBuilder.
    return false;
}

// Callers that compare an index with firstBuilder must reduce it by this count first: a raw 47
// looks like a builder but runs case 0.
constexpr unsigned count()
{
    return readerCount;
}

} // namespace readercalls
