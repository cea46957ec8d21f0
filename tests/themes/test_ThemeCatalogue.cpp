// Category images, pages of skins and their previews against a local skin service.
#include "ThemeTestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using namespace themetest;

namespace {

// A reply with a JSON type; tests pass another status to play a failing service.
LocalServer::Reply json(const std::string& body, int status = 200)
{
    LocalServer::Reply r;
    r.status = status;
    r.body = body;
    r.headers["Content-Type"] = "application/json";
    return r;
}

// The body is no decodable image, which is enough here because files are compared by their bytes.
// A delay keeps a download pending while the test goes on.
LocalServer::Reply picture(int delayMs = 0)
{
    LocalServer::Reply r;
    r.body = "\x89PNG fake picture";
    r.headers["Content-Type"] = "image/png";
    r.delayMs = delayMs;
    return r;
}

// Turns the manager's signals into short lines in order of arrival, such as "num 8 3 4 8", "exist
// 1" or "done 0". Tests can then compare order and number of signals in one list, and look up the
// reported file by its position on the page.
class ThemeCatalogue : public ThemeTest
{
protected:
    void SetUp() override
    {
        // Must come first, as it creates m_tm and m_widget. The widget is the context of the
        // connections, so they end when TearDown() deletes it.
        ThemeTest::SetUp();
        QObject::connect(m_tm, &ThemeManager::signal_themeNum, m_widget,
            [this](int num, int cur, int total, ThemeCategoryList list) {
                events.push_back(
                    QStringLiteral("num %1 %2 %3 %4").arg(num).arg(cur).arg(total).arg(list.themes.size()));
            });
        QObject::connect(m_tm, &ThemeManager::signal_preThemeIsExist, m_widget,
            [this](QString file, int number, ThemeCategoryList, int categoryId, int isNew) {
                events.push_back(QStringLiteral("exist %1").arg(number));
                files[number] = file;
                EXPECT_EQ(categoryId, 5);
                // page() gives the skin at position i the value i % 2, so position 3 must come
                // back with 1. A mix-up between skins would show here.
                EXPECT_EQ(isNew, number % 2);
            });
        QObject::connect(m_tm, &ThemeManager::signal_preThemeDownloadFinished, m_widget,
            [this](QString file, int number, ThemeCategoryList list, int categoryId, int isNew) {
                events.push_back(QStringLiteral("done %1").arg(number));
                files[number] = file;
                EXPECT_EQ(categoryId, 5);
                EXPECT_EQ(isNew, number % 2);
                // Each finished preview carries the whole page's list, not just its own skin.
                EXPECT_EQ(list.themes.size(), pageSize);
            });
    }

    // A page reply of count skins, ids 101.., previews at /pre/<id>.png; isNew alternates.
    std::string page(int count, int curPage, int totalPage)
    {
        // Remembered for the check in the download handler, so page() has to run before the
        // request.
        pageSize = count;
        std::string themes;
        for (int i = 0; i < count; ++i) {
            // Ids start at 101 so that they cannot be confused with positions: position 3 is id
            // 104.
            const std::string id = std::to_string(101 + i);
            themes += (i ? "," : "") + std::string(R"({"themeId":)") + id + R"(,"applyType":0,"isNew":)"
                + std::to_string(i % 2) + R"(,"cnName":"皮肤","enName":"Skin","preImage":")" + m_server.baseUrl()
                + "/pre/" + id + R"(.png"})";
        }
        return R"({"code":0,"data":{"themes":[)" + themes + R"(],"totalPage":)" + std::to_string(totalPage)
            + R"(,"curPage":)" + std::to_string(curPage) + "}}";
    }

    int doneCount() const
    {
        int n = 0;
        for (const QString& e : events)
            n += e.startsWith("done");
        return n;
    }

    std::vector<QString> events;
    std::map<int, QString> files;
    int pageSize = 0;
};

} // namespace

TEST_F(ThemeCatalogue, APageCountsItsSkinsThenReportsCachedPreviewsThenDownloadedOnes)
{
    // The test asks for page 2 but the reply says page 3 of 4, which shows which of the two
    // numbers is used.
    m_server.setReply("GET", skinPath("category/5/pcapp/theme/v2"), json(page(8, 3, 4)));
    for (int id = 101; id <= 108; ++id)
        m_server.setReply("GET", "/pre/" + std::to_string(id) + ".png", picture());
    // The last folder is the page number from the reply, 3, not the requested 2.
    const QString folder = cache() + "/ThemeListImg/5/3";
    QDir().mkpath(folder);
    // Ids 102, 105 and 107 sit at positions 1, 4 and 6, so five of the eight previews are left to
    // download.
    for (int cached : { 102, 105, 107 })
        writeFile(folder + "/" + QString::number(cached), "cached");

    m_tm->slot_themeCategoryListRequest(5, 2);
    ASSERT_TRUE(waitUntil([&] { return doneCount() == 5; }));
    // Leaves time for surplus signals, which the exact count below would reveal.
    settle(50);

    // One page line, three cached previews and five downloaded ones make nine.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0], "num 8 3 4 8");
    EXPECT_EQ(events[1], "exist 1");
    EXPECT_EQ(events[2], "exist 4");
    EXPECT_EQ(events[3], "exist 6");
    // Downloads may finish in any order, so they are compared as a set. Five distinct entries
    // among the last five lines also mean that none was reported twice.
    std::set<QString> downloaded(events.begin() + 4, events.end());
    EXPECT_EQ(downloaded, (std::set<QString> { "done 0", "done 2", "done 3", "done 5", "done 7" }));
    for (int number = 0; number < 8; ++number) {
        EXPECT_EQ(files[number], folder + "/" + QString::number(101 + number));
        EXPECT_TRUE(QFileInfo(files[number]).isFile());
    }
    // The old contents show that a cached preview is not overwritten.
    EXPECT_EQ(readFile(folder + "/102"), "cached");
    EXPECT_TRUE(QDir(folder).entryList({ "tmp_*" }, QDir::Files).isEmpty());
    EXPECT_EQ(requestsTo("/pre/"), 5);

    // Kept in a variable because first refers to an element of it.
    const auto requests = m_server.requests();
    const auto& first = requests.front();
    EXPECT_EQ(first.path, skinPath("category/5/pcapp/theme/v2"));
    // "page" carries the requested page and "pageNum" the number of skins per page.
    EXPECT_EQ(first.params.find("page")->second, "2");
    EXPECT_EQ(first.params.find("pageNum")->second, "8");
    EXPECT_EQ(first.headers.find("Authorization")->second, kAuthorization);
}

TEST_F(ThemeCatalogue, AFailedPreviewLeavesNoFileAndNoSignal)
{
    m_server.setReply("GET", skinPath("category/5/pcapp/theme/v2"), json(page(2, 1, 1)));
    m_server.setReply("GET", "/pre/101.png", picture()); // 102 is not there: 404
    m_tm->slot_themeCategoryListRequest(5, 1);
    // Waiting for both requests matters: the good preview may finish before the other has even
    // been asked for.
    ASSERT_TRUE(waitUntil([&] { return doneCount() == 1 && requestsTo("/pre/") == 2; }));
    settle(100);

    EXPECT_EQ(doneCount(), 1);
    EXPECT_EQ(events.back(), "done 0");
    const QString folder = cache() + "/ThemeListImg/5/1";
    // The exact list also rules out an empty or partial file for 102.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { "101" });
}

TEST_F(ThemeCatalogue, OnePreviewIsFetchedOnceWhileItsPageIsAskedForTwice)
{
    m_server.setReply("GET", skinPath("category/5/pcapp/theme/v2"), json(page(1, 1, 1)));
    // The delay keeps the first download running while the second request for the page is handled.
    m_server.setReply("GET", "/pre/101.png", picture(300));
    m_tm->slot_themeCategoryListRequest(5, 1);
    m_tm->slot_themeCategoryListRequest(5, 1);
    ASSERT_TRUE(waitUntil([&] { return doneCount() == 1; }));
    // Longer than the 300 ms delay, so a second download would have time to finish and be counted.
    settle(400);
    EXPECT_EQ(requestsTo("/pre/101.png"), 1);
    EXPECT_EQ(doneCount(), 1);
    EXPECT_EQ(readFile(files[0]), "\x89PNG fake picture");
}

TEST_F(ThemeCatalogue, AFailedPageSignalsNothingAndLogsItsStatus)
{
    m_server.setReply("GET", skinPath("category/5/pcapp/theme/v2"), json(R"({"code":1})", 500));
    m_tm->slot_themeCategoryListRequest(5, 1);
    // No signal is expected, so the log line is the only sign that the failure has been handled.
    ASSERT_TRUE(waitUntil([&] { return allTraces().contains("requestThemeCategory failed! code:500, msg="); }));
    settle(100);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(QFileInfo::exists(cache() + "/ThemeListImg"));
}

TEST_F(ThemeCatalogue, AnUnreadablePageCountsNoSkins)
{
    m_server.setReply("GET", skinPath("category/5/pcapp/theme/v2"), json("not json"));
    m_tm->slot_themeCategoryListRequest(5, 1);
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    // A reply with status 200 that cannot be parsed still signals a page, with all its numbers at
    // 0.
    EXPECT_EQ(events, std::vector<QString> { "num 0 0 0 0" });
    // The page number 0 also names the folder, which is created although there is nothing to
    // store.
    EXPECT_TRUE(QFileInfo(cache() + "/ThemeListImg/5/0").isDir());
}

TEST_F(ThemeCatalogue, CategoryImagesAreStoredAndEmptiedAtEveryList)
{
    const QString folder = cache() + "/ThemeCategoryImg";
    QDir().mkpath(folder);
    // A leftover from an earlier list, which the next list must remove.
    writeFile(folder + "/old", "old");
    m_server.setReply("GET", "/cat/1.png", picture());
    m_server.setReply("GET", "/cat/2.png", picture());
    const QString base = QString::fromStdString(m_server.baseUrl());
    m_tm->DownloadThemeCategoryImg(
        { ThemeCategory { 1, "a", "a", base + "/cat/1.png" }, ThemeCategory { 2, "b", "b", base + "/cat/2.png" } });
    // Files are named after the category id, without an extension.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folder + "/1") && QFileInfo::exists(folder + "/2"); }));
    EXPECT_FALSE(QFileInfo::exists(folder + "/old"));

    // An empty list still clears the folder. The checks follow without running the event loop, so
    // the clearing has to happen within the call itself.
    m_tm->DownloadThemeCategoryImg({});
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden entries are included, so a leftover with a leading dot would fail the test too.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
