/*
 * Tests the engine layer inside the test process itself, with no renderer started. Small
 * independent tests cover JSON, value containers, the channel codec, command lines, process entry,
 * tasks, files and strings. Many pin down edge behaviour that callers may rely on, such as the
 * defaults for missing entries or the result for invalid input. The process entry test needs its
 * calls in order, because the crash keys go to a place set by an earlier call.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../platform/cef/src/ChannelCodec.h"
#include "include/cef_app.h"
#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"
#include "include/cef_parser.h"
#include "include/wrapper/cef_closure_task.h"

TEST(CefJson, ParsesAndWritesCompactSortedJson)
{
    // Some rows show how numbers and text are normalised. 2147483648 is one above the largest
    // 32-bit int, so it becomes a double and is written with ".0"; -0.5e1 becomes -5.0. Keys sort
    // by byte value, which puts "C" before "a". The escaped surrogate pair becomes one four-byte
    // UTF-8 character, while a lone surrogate is an error.
    const struct
    {
        const char* in;
        int options;
        const char* out; // null: invalid
    } cases[] = {
        { R"({"b": 1, "a": [1, 2,], "C": "x",})", JSON_PARSER_ALLOW_TRAILING_COMMAS, R"({"C":"x","a":[1,2],"b":1})" },
        { R"({"a": 1,})", JSON_PARSER_RFC, nullptr },
        { R"([1,,2])", JSON_PARSER_ALLOW_TRAILING_COMMAS, nullptr },
        { R"({"a": 1,,})", JSON_PARSER_ALLOW_TRAILING_COMMAS, nullptr },
        { R"(3.0)", JSON_PARSER_RFC, "3.0" },
        { R"(2147483648)", JSON_PARSER_RFC, "2147483648.0" },
        { R"("\u00e9\ud83d\ude00\n\"")", JSON_PARSER_RFC, "\"\xc3\xa9\xf0\x9f\x98\x80\\n\\\"\"" },
        { R"({"x": null, "y": true, "z": -0.5e1})", JSON_PARSER_RFC, R"({"x":null,"y":true,"z":-5.0})" },
        { R"({"a": 1} trailing)", JSON_PARSER_RFC, nullptr },
        { R"("\ud800")", JSON_PARSER_RFC, nullptr },
        { "", JSON_PARSER_RFC, nullptr },
    };
    for (const auto& c : cases) {
        CefRefPtr<CefValue> v = CefParseJSON(c.in, static_cast<cef_json_parser_options_t>(c.options));
        if (!c.out) {
            EXPECT_FALSE(v) << c.in;
            continue;
        }
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(CefWriteJSON(v, JSON_WRITER_DEFAULT).ToString(), c.out) << c.in;
    }
    // The brackets are balanced, so the text is valid JSON and can be refused only for its depth.
    // Such a limit keeps deep input from exhausting the stack of a recursive parser.
    CefRefPtr<CefValue> nested = CefParseJSON(std::string(1000, '[') + std::string(1000, ']'), JSON_PARSER_RFC);
    EXPECT_FALSE(nested);
}

TEST(CefJson, PrettyPrintsAndOmitsBinaryMembersOfObjectsAndArrays)
{
    const char bytes[] = "xy";
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 1);
    list->SetBinary(1, CefBinaryValue::Create(bytes, 2));
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetList("a", list);
    dict->SetBinary("b", CefBinaryValue::Create(bytes, 2));
    dict->SetDictionary("c", CefDictionaryValue::Create());
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetDictionary(dict);

    const auto pretty
        = static_cast<cef_json_writer_options_t>(JSON_WRITER_PRETTY_PRINT | JSON_WRITER_OMIT_BINARY_VALUES);
    // The binary entry vanishes from the list and the key "b" from the object, without leaving
    // null or a stray comma. An empty object stays on one line as {}.
    EXPECT_EQ(CefWriteJSON(v, pretty).ToString(), "{\n   \"a\": [\n      1\n   ],\n   \"c\": {}\n}\n");
    EXPECT_EQ(CefWriteJSON(v, JSON_WRITER_OMIT_BINARY_VALUES).ToString(), R"({"a":[1],"c":{}})");
    // Without the omit option, one binary value makes the whole result empty; no partial text is
    // returned.
    EXPECT_TRUE(CefWriteJSON(v, JSON_WRITER_DEFAULT).empty()); // binary has no JSON form
}

TEST(CefValues, MissingEntriesReadAsDefaultsAndCopiesAreDeep)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    EXPECT_EQ(list->GetInt(3), 0);
    EXPECT_FALSE(list->GetBool(3));
    EXPECT_TRUE(list->GetString(3).empty());
    EXPECT_FALSE(list->GetDictionary(3));
    EXPECT_EQ(list->GetType(3), VTYPE_INVALID);
    // Writing past the end grows the list to index + 1 = 3 entries and fills the gap with nulls.
    list->SetInt(2, 7);
    EXPECT_EQ(list->GetSize(), 3u);
    EXPECT_EQ(list->GetType(0), VTYPE_NULL);
    list->SetDouble(0, 3.5);
    EXPECT_EQ(list->GetInt(0), 0); // a double is not an int
    // Conversion works one way: the int 7 reads as 7.0, but the double 3.5 read as an int gives 0
    // and is not cut to 3.
    EXPECT_DOUBLE_EQ(list->GetDouble(2), 7.0);

    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetList("l", list);
    CefRefPtr<CefDictionaryValue> copy = dict->Copy(false);
    EXPECT_TRUE(copy->IsEqual(dict));
    // The change is made through the original list after it was put into dict. The copy then
    // differs from dict, so dict shares that list, while the copy has its own, with entry 1 still
    // null.
    list->SetString(1, "changed");
    EXPECT_FALSE(copy->IsEqual(dict));
    EXPECT_EQ(copy->GetList("l")->GetType(1), VTYPE_NULL);

    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("m");
    m->GetArgumentList()->SetDictionary(0, dict);
    CefRefPtr<CefProcessMessage> mc = m->Copy();
    EXPECT_EQ(mc->GetName().ToString(), "m");
    EXPECT_TRUE(mc->GetArgumentList()->IsEqual(m->GetArgumentList()));
    EXPECT_NE(mc->GetArgumentList()->GetDictionary(0).get(), dict.get());
}

TEST(CefValues, ChannelCodecRoundTripAndRejects)
{
    cefhost::ChannelMessage m;
    m.kind = cefhost::ChannelMessage::Process;
    m.browserId = 9;
    m.name = "name";
    m.arguments = CefListValue::Create();
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetInt("i", -5);
    d->SetDouble("d", 1e300);
    m.arguments->SetDictionary(0, d);
    // The explicit length keeps the zero byte inside the string; the size check of 3 below fails
    // if the codec stops at it.
    m.arguments->SetString(1, std::string("a\0b", 3));
    m.arguments->SetBool(2, true);
    m.arguments->SetNull(3);
    const QByteArray frame = cefhost::ChannelCodec::encode(m);

    // One byte short of a full frame must ask for more data and not count as an error.
    QByteArray buffer = frame.left(frame.size() - 1);
    cefhost::ChannelMessage out;
    EXPECT_EQ(cefhost::ChannelCodec::decode(buffer, 1 << 20, out), cefhost::ChannelCodec::NeedMore);
    buffer = frame + frame;
    ASSERT_EQ(cefhost::ChannelCodec::decode(buffer, 1 << 20, out), cefhost::ChannelCodec::Decoded);
    // Decoding removes exactly one frame from the front of the buffer, so a caller can repeat it
    // until NeedMore comes back.
    EXPECT_EQ(buffer, frame);
    EXPECT_EQ(out.browserId, 9);
    EXPECT_EQ(out.name, "name");
    EXPECT_TRUE(out.arguments->IsEqual(m.arguments));
    EXPECT_EQ(out.arguments->GetString(1).ToString().size(), 3u);

    buffer = frame;
    // The limit applies to the bytes after the 4-byte length prefix. These number size - 4, so
    // size - 5 is one too few.
    EXPECT_EQ(cefhost::ChannelCodec::decode(buffer, static_cast<uint32_t>(frame.size() - 5), out),
        cefhost::ChannelCodec::TooLarge);
    // A list count larger than the frame can hold.
    buffer = QByteArray::fromHex("0000000d02000000010000000011111111");
    EXPECT_EQ(cefhost::ChannelCodec::decode(buffer, 1 << 20, out), cefhost::ChannelCodec::Invalid);
}

TEST(CefCommandLine, SwitchesValuesAndArguments)
{
    // One dash marks a switch as well as two. A bare "--" ends the switches and is itself dropped,
    // so the arguments are "arg1" and "--not-a-switch".
    const char* argv[] = { "/bin/prog", "--type=renderer", "-single", "--empty=", "arg1", "--", "--not-a-switch" };
    CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
    cl->InitFromArgv(7, argv);
    EXPECT_EQ(cl->GetProgram().ToString(), "/bin/prog");
    EXPECT_EQ(cl->GetSwitchValue("type").ToString(), "renderer");
    EXPECT_TRUE(cl->HasSwitch("single"));
    // An empty value is also what GetSwitchValue() gives for this switch, so its presence has to
    // be asked with HasSwitch().
    EXPECT_TRUE(cl->HasSwitch("empty"));
    EXPECT_TRUE(cl->GetSwitchValue("empty").empty());
    EXPECT_FALSE(cl->HasSwitch("Type"));
    CefCommandLine::ArgumentList args;
    cl->GetArguments(args);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1].ToString(), "--not-a-switch");
}

TEST(CefProcess, EntryResultsByProcessType)
{
    QTemporaryDir dir;
    const std::string log = "--log-file=" + dir.filePath("helper.log").toStdString();
    const char* browser[] = { "prog" };
    // Without --type this is the browser process; -1 tells the caller to go on with its own
    // start-up. The gpu-process type below finishes at once with 0.
    EXPECT_EQ(CefExecuteProcess(CefMainArgs(1, const_cast<char**>(browser)), nullptr, nullptr), -1);
    const char* gpu[] = { "prog", "--type=gpu-process", log.c_str() };
    EXPECT_EQ(CefExecuteProcess(CefMainArgs(3, const_cast<char**>(gpu)), nullptr, nullptr), 0);

    // Crash keys are kept next to the process log named on the command line.
    CefSetCrashKeyValue("machineId", "00:11:22\nfake=1");
    CefSetCrashKeyValue("other", "x");
    CefSetCrashKeyValue("other", "");
    QFile keys(dir.filePath("helper.log.crashkeys"));
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    EXPECT_EQ(keys.readAll(), QByteArray("machineId=00:11:22 fake=1\n"));
}

TEST(CefThreads, NoRendererThreadOutsideARenderer)
{
    bool ran = false;
    // With no renderer running, posting must fail visibly and drop the task; ran stays false until
    // the closure is run by hand below.
    EXPECT_FALSE(CefCurrentlyOn(TID_RENDERER));
    EXPECT_FALSE(CefPostTask(TID_RENDERER, base::Bind([](bool* r) { *r = true; }, &ran)));
    EXPECT_FALSE(CefPostTask(TID_UI, base::Bind([](bool* r) { *r = true; }, &ran)));
    EXPECT_FALSE(ran);
    base::Closure c = base::Bind([](bool* r) { *r = true; }, &ran);
    c.Run();
    EXPECT_TRUE(ran);
    // Without a context no script object can be made.
    EXPECT_FALSE(CefV8Value::CreateObject(nullptr, nullptr));
    EXPECT_FALSE(CefV8Context::InContext());
    // Plain values such as ints need no context, unlike objects.
    EXPECT_TRUE(CefV8Value::CreateInt(-3)->IsValid());
}

TEST(CefFiles, DirectoryExistsAndDelete)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("a/b");
    // The call creates the missing parent "a" too.
    ASSERT_TRUE(CefCreateDirectory(sub.toStdString()));
    QFile f(sub + "/f.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(CefDirectoryExists(sub.toStdString()));
    EXPECT_FALSE(CefDirectoryExists(f.fileName().toStdString()));
    // A folder with content is deleted only with the recursive flag; the failed attempt must leave
    // it for the next call.
    EXPECT_FALSE(CefDeleteFile(dir.filePath("a").toStdString(), false));
    EXPECT_TRUE(CefDeleteFile(dir.filePath("a").toStdString(), true));
    EXPECT_FALSE(CefDirectoryExists(sub.toStdString()));
    // A path that does not exist counts as deleted, so callers need not check first.
    EXPECT_TRUE(CefDeleteFile(dir.filePath("gone").toStdString(), false));
}

TEST(CefString, WideTextRoundTrip)
{
    // The characters take 1, 2, 3 and 4 bytes in UTF-8. The expected size of 4 needs a 32-bit
    // wchar_t; with 16 bits the last one would take two units.
    const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    CefString s(utf8);
    const std::wstring w = s.ToWString();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(static_cast<unsigned long>(w[3]), 0x1F600ul);
    EXPECT_EQ(CefString(w).ToString(), utf8);
    // A byte that is not valid UTF-8 still yields one character, so it neither vanishes nor
    // empties the string.
    EXPECT_EQ(CefString("\xff").ToWString().size(), 1u);
}
