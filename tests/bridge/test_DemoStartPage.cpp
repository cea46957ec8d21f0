/*
 * Opens generated pages in a real helper process and checks the messages they send back. The start
 * page cases go through load(), which takes five cookies, the login success and the cookie
 * request; its answer lets the page greet the child and follow its road, and the next message
 * shows which road that was. The last case opens the web class page instead and judges a core's
 * life by the calls in the SDK's trace.
 */
#include "BridgeFixture.h"
#include "DemoChildren.h"
#include "StartPage.h"
#include "value_def.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegExp>

// The demo school's start page on the real helper: it signs its child in and takes the road it was told to.
class DemoStartPage : public BridgeFixture
{
protected:
    // Loads the page and answers its cookie request with the child's name.
    void load(const std::string& road)
    {
        const StartPage page(children_, road, 0);
        ASSERT_TRUE(startHelper());
        channel_->createBrowser(1, trustedPage("/", page.startHtml()));
        for (auto& m : cookies_)
            ASSERT_TRUE(m = take("msg_set_cookie"));
        ASSERT_TRUE(take("msg_login_success"));
        CefRefPtr<CefProcessMessage> get = take("msg_get_cookie");
        ASSERT_TRUE(get);
        CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("msg_get_cookie");
        // The request's own integer goes back in slot 0 and the cookies in slot 1. The jar holds
        // nothing but the name.
        answer->GetArgumentList()->SetInt(0, get->GetArgumentList()->GetInt(0));
        CefRefPtr<CefDictionaryValue> jar = CefDictionaryValue::Create();
        jar->SetString("userName", child().userName);
        answer->GetArgumentList()->SetDictionary(1, jar);
        sendToRenderer(answer);
    }
    // The road opens the class natively with that type.
    void expectClassOpened(const std::string& road, const std::string& type, const std::string& classId)
    {
        load(road);
        CefRefPtr<CefProcessMessage> v2 = take("msg_open_class_v2");
        ASSERT_TRUE(v2);
        EXPECT_EQ(text(v2, 0), type);
        EXPECT_EQ(text(v2, 1), classId);
        EXPECT_EQ(text(v2, 2), "{}");
    }
    const DemoChildren::Child& child() const { return children_.first(); }
    static std::string text(CefRefPtr<CefProcessMessage> m, size_t i)
    {
        return m->GetArgumentList()->GetString(i).ToString();
    }

    DemoChildren children_;
    // Filled by load() in order of arrival and read by index against the expected table, so this
    // size, the loop bound and the table's rows change together.
    CefRefPtr<CefProcessMessage> cookies_[5];
};

TEST_F(DemoStartPage, SignsTheChildInGreetsByTheNameReadBackAndEntersTheWebClass)
{
    load("web");
    // Rows stand in the order the cookies arrive. The authorization is quoted here but bare in
    // msg_enter_web_class: a token abc is "abc", quotes included, as a cookie.
    const struct
    {
        std::string name, value;
        int days; // -1: no lifetime given
    } expected[] = {
        { "studentId", child().studentId, -1 },
        { "userName", child().userName, -1 },
        { "Authorization", "\"" + child().authorization + "\"", 7 },
        { "parentId", child().parentId, -1 },
        { "userToken", child().userToken, 7 },
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(text(cookies_[i], 1), expected[i].name);
        EXPECT_EQ(text(cookies_[i], 2), expected[i].value);
        if (expected[i].days < 0) {
            // No lifetime means a null in slot 3, so the type is checked rather than a number.
            EXPECT_EQ(cookies_[i]->GetArgumentList()->GetType(3), VTYPE_NULL) << expected[i].name;
        } else {
            EXPECT_EQ(cookies_[i]->GetArgumentList()->GetInt(3), expected[i].days) << expected[i].name;
        }
    }
    CefRefPtr<CefProcessMessage> web = take("msg_enter_web_class");
    ASSERT_TRUE(web);
    EXPECT_EQ(text(web, 0), pages_.baseUrl() + "/webclass?classId=90");
    EXPECT_EQ(text(web, 2), "90");
    EXPECT_EQ(text(web, 3), child().studentId);
    EXPECT_EQ(text(web, 4), child().authorization);
    EXPECT_TRUE(waitFor([&] {
        for (const QString& t : titles_)
            if (t.contains(QString::fromStdString(child().userName)) && t.contains("版本 3.1.0")
                && t.contains("进入 web"))
                return true;
        return false;
    })) << titles_.join("\n").toStdString();
    // Asked after the web class message, when the road is already taken; earlier, a missing
    // message would prove little.
    EXPECT_FALSE(take("msg_open_class_v2", 200));
}

TEST_F(DemoStartPage, NativeRoadOpensTheOwnLineClass)
{
    expectClassOpened("native", "1v1", StartPage::kOwnLineClass);
}

TEST_F(DemoStartPage, VendorRoadOpensTheVendorLineClassAsDby)
{
    expectClassOpened("vendor", "dby", StartPage::kVendorLineClass);
}

TEST_F(DemoStartPage, WithoutARoadThePageWaitsForAButton)
{
    load("");
    // The greeting comes first, so the page already has its cookie answer when the two absences
    // are checked. The second wait can be short because the first has given the page its time.
    EXPECT_TRUE(waitFor(
        [&] { return !titles_.isEmpty() && titles_.last().contains(QString::fromStdString(child().userName)); }));
    EXPECT_FALSE(take("msg_open_class_v2", 300));
    EXPECT_FALSE(take("msg_enter_web_class", 10));
}

// The web classroom page on the real helper with our SDK: a core, the room and the teacher's frames in its title;
// going back stops the room and destroys the core first.
TEST_F(DemoStartPage, WebClassEntersTheRoomShowsTheTeachersFramesAndEndsTheCoreBeforeGoingBack)
{
    const QString trace = dir_.filePath("sdk-trace.txt");
    QFile scenario(dir_.filePath("scenario.json"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(QJsonDocument(QJsonObject { { "traceFile", trace } }).toJson());
    scenario.close();
    const QByteArray saved = qgetenv("LUMO_ORVALE_SCENARIO");
    // Set before startHelper(), because a child process gets its environment when it starts.
    qputenv("LUMO_ORVALE_SCENARIO", scenario.fileName().toLocal8Bit());

    const StartPage page(children_, "", 0);
    ASSERT_TRUE(startHelper());
    const QString url = trustedPage("/webclass", page.webClassHtml("90")) + "?classId=90";
    channel_->createBrowser(1, url);
    // The bar is escaped, as a bare one would mean "or". A title ending in "12 帧 320x240" captures
    // 12; at least 4 frames are needed.
    const QRegExp shown("房间 已进入 \\| 老师画面 (\\d+) 帧 320x240$");
    EXPECT_TRUE(waitFor([&] {
        return !titles_.isEmpty() && shown.indexIn(titles_.last()) >= 0 && shown.cap(1).toInt() > 3;
    })) << (titles_.isEmpty() ? std::string() : titles_.last().toStdString());
    EXPECT_TRUE(titles_.last().startsWith("LumoVenxo 网页课堂 | 课堂 90"));

    ASSERT_TRUE(channel_->executeJavaScript(1, "back();", url));
    CefRefPtr<CefProcessMessage> home = take(MSG_NEW_TAB);
    EXPECT_TRUE(home);
    QFile file(trace);
    // Read once the new tab message is here, so stopRoom and destroyCore must have been written by
    // then.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList calls;
    // Keeps the first word of each line, the call's name. Exact equality below also rules out a
    // second core or room.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        calls << line.section(' ', 0, 0);
    calls.removeAll("setDllLoadDir");
    calls.removeAll("setCloudConfig");
    EXPECT_EQ(calls, QStringList({ "initCore", "startRoom", "stopRoom", "destroyCore" }));
    // qgetenv gives an empty array for an unset variable, so empty is restored as unset.
    if (saved.isEmpty())
        qunsetenv("LUMO_ORVALE_SCENARIO");
    else
        qputenv("LUMO_ORVALE_SCENARIO", saved);
}
