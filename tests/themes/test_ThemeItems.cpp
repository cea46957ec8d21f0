// Applying a skin: its items, its images in the cache and the signals on the way.
#include "ThemeTestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace themetest;

namespace {

// One entry of a skin's answer. serveSkin pastes the texts into JSON without escaping, so they
// must not contain quotes or backslashes.
struct Item
{
    std::string type, skey, value;
};

// Plays a skin server with chosen items, pictures, delays and failures, and writes the manager's
// signals into one event log. The log keeps the order across different signals, so a test can
// compare the whole sequence and notice an extra or missing step. Each style map is kept beside it
// for checks on its content.
class ThemeItems : public ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        QObject::connect(m_tm, &ThemeManager::signal_defaultTheme, m_widget, [this] { events.push_back("default"); });
        QObject::connect(m_tm, &ThemeManager::signal_updatingTheme, m_widget,
            [this](int p) { events.push_back("updating " + std::to_string(p)); });
        QObject::connect(m_tm, &ThemeManager::signal_skinningProcess, m_widget,
            [this](int p) { events.push_back("skinning " + std::to_string(p)); });
        QObject::connect(m_tm, &ThemeManager::signal_themeLoadError, m_widget,
            [this](int id) { events.push_back("error " + std::to_string(id)); });
        QObject::connect(
            m_tm, &ThemeManager::signal_setThemeStyle, m_widget, [this](QMap<QString, WidgetStyleInfo> map) {
                events.push_back("style");
                styles.push_back(map);
            });
    }

    std::string url(const std::string& path) const { return m_server.baseUrl() + path; }

    void serveSkin(int themeId, const std::vector<Item>& items)
    {
        std::string data;
        for (const Item& i : items)
            data += (data.empty() ? "" : ",") + std::string(R"({"type":")") + i.type + R"(","skey":")" + i.skey
                + R"(","value":")" + i.value + R"("})";
        LocalServer::Reply r;
        r.body = R"({"code":0,"data":[)" + data + "]}";
        m_server.setReply("GET", skinPath("theme/v2/" + std::to_string(themeId) + "/pcapp"), r);
    }

    // The body is plain text naming its own path, so a cached file reveals which address it was
    // loaded from. The delay lets a test act while the download is still under way.
    void servePicture(const std::string& path, int delayMs = 0, int status = 200)
    {
        LocalServer::Reply r;
        r.status = status;
        r.body = "picture of " + path;
        r.delayMs = delayMs;
        m_server.setReply("GET", path, r);
    }

    // Counts exact matches, so "error 33" does not include errors of another skin.
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }
    QString folder(int themeId) const { return cache() + "/ThemeItems/" + QString::number(themeId); }

    std::vector<std::string> events;
    std::vector<QMap<QString, WidgetStyleInfo>> styles;
};

} // namespace

// Two of the five image files are placed in the cache under the names the manager would give them,
// so three are left to download. The style must wait for the last of these and then be applied
// once.
TEST_F(ThemeItems, FiveImagesTwoCachedDownloadThreeAndApplyOnceAfterSixty)
{
    serveSkin(31,
        { { "img", "BgImage", url("/s/bg.png") }, { "img", "backBtnNormal", url("/s/back.png") },
            { "img", "helpBtnNormal", url("/s/help.png") }, { "img", "dVEmptyImage", url("/s/d.png") },
            { "img", "cbEmptyImages", url("/s/cb.png") }, { "color", "toolRightBgColor", "0x11223344" } });
    for (const char* p : { "/s/bg.png", "/s/back.png", "/s/help.png", "/s/d.png", "/s/cb.png" })
        servePicture(p);
    QDir().mkpath(folder(31));
    writeFile(folder(31) + "/bg", "cached bg");
    writeFile(folder(31) + "/help", "cached help");
    // With this flag set, progress is also sent as skinning signals: 30 at the start, and 60 right
    // after the ordinary 60.
    m_tm->m_isSkinning = true;

    m_tm->slot_themeInfoListRequest(31);
    ASSERT_TRUE(waitUntil([&] { return !styles.empty(); }));
    // The pause would let a second, unwanted style arrive before the events are compared.
    settle(100);

    EXPECT_EQ(requestsTo("/s/"), 3);
    EXPECT_EQ(events, (std::vector<std::string> { "skinning 30", "updating 60", "skinning 60", "style" }));
    const QMap<QString, WidgetStyleInfo>& style = styles.front();
    // The form depends on the key: some images are wrapped in a style rule with url(...), while
    // dVEmptyImage is the bare path.
    EXPECT_EQ(style["BgImage"].image, "ClassRoom {border-image: url(" + folder(31) + "/bg)}");
    EXPECT_EQ(style["backBtnNormal"].image, "QPushButton{border-image: url(" + folder(31) + "/back);}");
    EXPECT_EQ(style["dVEmptyImage"].image, folder(31) + "/d");
    // The last byte of the value moves to the front: 0x11223344 becomes #44112233, the alpha-first
    // order that Qt reads.
    EXPECT_EQ(style["toolRightBgColor"].color, "background-color:#44112233;");
    EXPECT_EQ(readFile(folder(31) + "/back"), "picture of /s/back.png");
    EXPECT_EQ(readFile(folder(31) + "/bg"), "cached bg");
    EXPECT_TRUE(QDir(folder(31)).entryList({ "tmp_*" }).isEmpty());
    EXPECT_EQ(readFile(cache() + "/historyThemeId.txt"), "31");
    // The style can be out before the download threads have wound up, so their count is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return m_tm->downloadThreadCount() == 0; }));
}

// Both rows end in the style event alone. The 60 belongs to a download phase, and there is none
// when the files are cached or the skin has just colours.
TEST_F(ThemeItems, ASkinWithNothingToFetchAppliesAtOnce)
{
    const struct
    {
        const char* name;
        std::vector<Item> items;
    } cases[] = {
        { "all cached", { { "img", "BgImage", url("/s/bg.png") }, { "color", "chatBgColor", "0xAABBCCDD" } } },
        { "colours only", { { "color", "chatBgColor", "0xAABBCCDD" } } },
    };
    for (const auto& c : cases) {
        events.clear();
        styles.clear();
        serveSkin(40, c.items);
        QDir().mkpath(folder(40));
        writeFile(folder(40) + "/bg", "cached");
        m_tm->slot_themeInfoListRequest(40);
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << c.name;
        EXPECT_EQ(events, std::vector<std::string> { "style" }) << c.name;
        EXPECT_EQ(styles.front()["chatBgColor"].color, "background-color:#DDAABBCC;") << c.name;
        EXPECT_EQ(requestsTo("/s/"), 0) << c.name;
    }
}

TEST_F(ThemeItems, ImageNamesLoseTheirPercentSignsAndExtensionAndLoadThroughATemporaryFile)
{
    // The request reaches the server decoded, as "bg main.png", while the file name comes from the
    // encoded address with the percent sign dropped: bg20main.
    serveSkin(32, { { "img", "BgImage", url("/s/bg%20main.png") }, { "img", "dVEmptyImage", url("/s/a.b.png") } });
    // The delay keeps the download open long enough for the temporary file to be seen.
    servePicture("/s/bg main.png", 300);
    servePicture("/s/a.b.png");

    m_tm->slot_themeInfoListRequest(32);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/s/bg main.png") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folder(32) + "/tmp_bg20main"); }));
    ASSERT_TRUE(waitUntil([&] { return !styles.empty(); }));

    EXPECT_EQ(readFile(folder(32) + "/bg20main"), "picture of /s/bg main.png");
    EXPECT_EQ(readFile(folder(32) + "/a.b"), "picture of /s/a.b.png");
    EXPECT_FALSE(QFileInfo::exists(folder(32) + "/tmp_bg20main"));
    EXPECT_EQ(styles.front()["dVEmptyImage"].image, folder(32) + "/a.b");
}

TEST_F(ThemeItems, TwoFailingImagesGiveOneLoadErrorPerRequest)
{
    serveSkin(33,
        { { "img", "BgImage", url("/s/missing1.png") }, { "img", "dVEmptyImage", url("/s/missing2.png") },
            { "img", "helpBtnNormal", url("/s/ok.png") } });
    servePicture("/s/ok.png");
    // In the second round ok.png is already cached, but the two missing images are asked for
    // again, giving 4 requests in total. Two failures in one round still raise a single error, so
    // the count equals the round.
    for (int round = 1; round <= 2; ++round) {
        m_tm->slot_themeInfoListRequest(33);
        ASSERT_TRUE(
            waitUntil([&] { return requestsTo("/s/missing") == 2 * round && m_tm->downloadThreadCount() == 0; }));
        settle(100);
        EXPECT_EQ(count("error 33"), round);
    }
    // One good image is not enough: a skin with a failed image is not applied even in part.
    EXPECT_TRUE(styles.empty());
    EXPECT_FALSE(QFileInfo::exists(folder(33) + "/missing1"));
    EXPECT_TRUE(QDir(folder(33)).entryList({ "tmp_*" }).isEmpty());
}

// A bad status, unreadable JSON and data of the wrong shape all end in the same single error. No
// history file may appear, or the class would ask for the broken skin at its next start.
TEST_F(ThemeItems, ARequestThatBringsNoItemsIsALoadErrorAndNotRemembered)
{
    const struct
    {
        const char* name;
        int status;
        const char* body;
    } cases[] = {
        { "server error", 500, R"({"code":1})" },
        { "not JSON", 200, "<html>" },
        { "data no array", 200, R"({"code":0,"data":{"skey":"BgImage"}})" },
    };
    for (const auto& c : cases) {
        events.clear();
        LocalServer::Reply r;
        r.status = c.status;
        r.body = c.body;
        m_server.setReply("GET", skinPath("theme/v2/36/pcapp"), r);
        m_tm->slot_themeInfoListRequest(36);
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << c.name;
        settle(50);
        EXPECT_EQ(events, std::vector<std::string> { "error 36" }) << c.name;
        EXPECT_FALSE(QFileInfo::exists(cache() + "/historyThemeId.txt")) << c.name;
    }
}

// The slow image of skin 34 needs 250 ms and the third image of skin 35 needs 600 ms, so the old
// one arrives while the new skin is still waiting. If it were counted for skin 35, the style would
// come too early or progress would be reported twice.
TEST_F(ThemeItems, ALateImageOfAnEarlierRequestChangesNothing)
{
    serveSkin(34, { { "img", "BgImage", url("/s/slow.png") }, { "img", "dVEmptyImage", url("/s/fast.png") } });
    servePicture("/s/slow.png", 250); // would arrive while the later skin still waits for its third image
    servePicture("/s/fast.png");
    serveSkin(35, { { "img", "BgImage", url("/s/other.png") }, { "img", "sVEmptyImageF", url("/s/third.png") } });
    servePicture("/s/other.png");
    servePicture("/s/third.png", 600);

    m_tm->slot_themeInfoListRequest(34);
    // Both downloads of skin 34 must have reached the server before the switch, otherwise there
    // would be no late image to ignore.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/s/slow.png") == 1 && requestsTo("/s/fast.png") == 1; }));
    m_tm->slot_themeInfoListRequest(35);
    ASSERT_TRUE(waitUntil([&] { return !styles.empty(); }));
    settle(300);

    EXPECT_EQ(events, (std::vector<std::string> { "updating 60", "style" }));
    EXPECT_EQ(styles.front()["BgImage"].image, "ClassRoom {border-image: url(" + folder(35) + "/other)}");
    EXPECT_EQ(styles.front()["sVEmptyImageF"].image, folder(35) + "/third");
    EXPECT_EQ(readFile(cache() + "/historyThemeId.txt"), "35\n");
}

TEST_F(ThemeItems, TheDefaultSkinIsAnnouncedFirstAndThenRequestedLikeAnyOther)
{
    // An empty item list is a valid answer, unlike a missing one: the skin is applied and the
    // classroom's own fragments stay.
    serveSkin(2000, {});
    m_tm->slot_themeInfoListRequest(2000);
    ASSERT_TRUE(waitUntil([&] { return !styles.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string> { "default", "style" }));
    EXPECT_EQ(requestsTo("theme/v2/2000/pcapp"), 1);
    EXPECT_EQ(styles.front()["BgImage"].image, "BgImage:image");
}

TEST_F(ThemeItems, ItemsNamingOneFileFetchItOnceAndTheLaterItemOfAKeyWins)
{
    // The type is compared with regard to case, so "IMG" counts as a colour item. It comes later
    // and replaces the earlier helpBtnNormal image, which is why help.png is not requested.
    serveSkin(37,
        { { "img", "BgImage", url("/s/same.png") }, { "img", "dVEmptyImage", url("/s/same.png") },
            { "img", "helpBtnNormal", url("/s/help.png") }, { "IMG", "helpBtnNormal", url("/s/x.png") } });
    servePicture("/s/same.png");
    m_tm->slot_themeInfoListRequest(37);
    ASSERT_TRUE(waitUntil([&] { return !styles.empty(); }));
    settle(50);
    EXPECT_EQ(requestsTo("/s/same.png"), 1);
    EXPECT_EQ(requestsTo("/s/help.png"), 0);
    EXPECT_EQ(styles.front()["dVEmptyImage"].image, folder(37) + "/same");
    EXPECT_EQ(styles.front()["BgImage"].image, "ClassRoom {border-image: url(" + folder(37) + "/same)}");
    // A colour item under an image key: the classroom's own fragment stays.
    EXPECT_EQ(styles.front()["helpBtnNormal"].image, "helpBtnNormal:image");
}

TEST_F(ThemeItems, OnlyHttpImagesAreFetched)
{
    // An address with another scheme counts as a failed image: the skin ends in a load error, and
    // the local file is not copied into the cache.
    serveSkin(38, { { "img", "BgImage", "file:///etc/hostname" } });
    m_tm->slot_themeInfoListRequest(38);
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string> { "error 38" });
    EXPECT_TRUE(QDir(folder(38)).entryList(QDir::Files).isEmpty());
}

TEST_F(ThemeItems, StoppingTheDownloadsDuringAStalledImageReturnsAndNothingFollows)
{
    serveSkin(39, { { "img", "BgImage", url("/s/stalled.png") } });
    // The answer takes 20 seconds, far beyond the 5 allowed below, so stopping can pass only by
    // breaking off the transfer, not by waiting for it.
    servePicture("/s/stalled.png", 20000);
    m_tm->slot_themeInfoListRequest(39);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/s/stalled.png") == 1; }));
    ASSERT_EQ(m_tm->downloadThreadCount(), 1);

    QElapsedTimer timer;
    timer.start();
    m_tm->terminateDownloadThread();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(m_tm->downloadThreadCount(), 0);
    // The pause gives a late signal or file the chance to appear; a stopped download must report
    // neither a style nor an error.
    settle(300);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(QFileInfo::exists(folder(39) + "/tmp_stalled"));
    EXPECT_FALSE(QFileInfo::exists(folder(39) + "/stalled"));
}
