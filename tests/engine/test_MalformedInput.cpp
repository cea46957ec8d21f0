#include "ReaderCalls.h"

#include <gtest/gtest.h>

// Malformed input gives the failure value, never a crash: every reader against a table of bad texts.
TEST(MalformedInput, EveryReaderSurvivesBadTexts)
{
    // Texts that are no JSON object: every reader fails (the id check is no reader and is left out).
    const QByteArray notObjects[] = {
        "",
        "not json",
        "{",
        "[]",
        "null",
        "\"text\"",
        QByteArray("\xff\xfe\x80{\"a\":\"\xc3\"}"),
        QByteArray(100000, '['),
    };
    // Objects with members of the wrong types: readers may succeed with defaults, but must not crash.
    const QByteArray wrongTypes[] = {
        "{\"data\":5,\"type\":[],\"msg\":\"x\",\"event\":1,\"help\":[],\"projectDemo\":\"\"}",
        "{\"data\":\"{\\\"authInfo\\\":5,\\\"PATH\\\":{},\\\"LINECOLOR\\\":[]}\"}",
        "{\"data\":{\"cameras\":[1,\"x\",{\"subtype\":[{}],\"wh\":[5]}],\"mics\":{}}}",
        "{\"msg\":{\"data\":{\"ppt\":{},\"chatmsg\":[1],\"userlist\":[\"x\"]}}}",
        "{\"event\":{\"type\":1},\"help\":{\"STUDENT_STATUS\":[],\"STUDENT\":{}},\"projectDemo\":{\"urls\":{}}}",
        QByteArray("{\"data\":\"\0\"}", 12),
    };
    for (unsigned reader = 0; reader < readercalls::firstBuilder; ++reader) {
        for (const QByteArray& text : notObjects) {
            // The syntax-checked list readers accept a root array as an empty reply.
            const bool acceptsArray = reader == readercalls::themeCategories || reader == readercalls::oldThemes;
            if (reader != readercalls::idCheck && !(acceptsArray && text == "[]")) {
                EXPECT_FALSE(readercalls::call(reader, text))
                    << "reader " << reader << " on " << text.left(40).toStdString();
            }
        }
        for (const QByteArray& text : wrongTypes)
            readercalls::call(reader, text);
    }
    // Builders always give one JSON object.
    for (unsigned builder = readercalls::firstBuilder; builder < readercalls::count(); ++builder) {
        for (const QByteArray& text : notObjects)
            EXPECT_TRUE(readercalls::call(builder, text)) << "builder " << builder;
        for (const QByteArray& text : wrongTypes)
            EXPECT_TRUE(readercalls::call(builder, text)) << "builder " << builder;
    }
}

// A 10 MB text reaches one reader of each family and gives its failure value or a plain record.
TEST(MalformedInput, TenMegabyteTexts)
{
    const QByteArray padding(10 * 1024 * 1024, 'a');
    const QByteArray garbage = "{\"data\":" + padding;
    const QByteArray bigText = "{\"type\":\"x\",\"data\":\"" + padding + "\"}";
    const unsigned readers[] = { 0, 28, 16, 22, 27, 35, 31, 39 };
    for (unsigned reader : readers) {
        EXPECT_FALSE(readercalls::call(reader, garbage)) << "reader " << reader;
        readercalls::call(reader, bigText);
    }
    EXPECT_EQ(ParseJson::parseTypeFromSignalCommonCallbackJson(bigText), "x");
    EXPECT_EQ(ParseJson::parseBoardDataFromJson_bz(QString::fromLatin1(padding)).size(), 0);
}
