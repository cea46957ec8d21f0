// A whole run against the demo school's skin service: catalogue, a picked skin and the forced skin.
#include "SkinService.h"
#include "ThemeTestEnv.h"

#include "NetRequestData.h"
#include "NetworkManager.h"
#include "ParseJson.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <thread>

using namespace themetest;

namespace {

// Runs the demo school's skin service in an in-process HTTP server on a thread of its own and
// records what the theme manager signals. A test triggers a request, lets waitUntil pass until the
// recorded vectors or the cache folder show the answer, then checks both. The recording slots use
// m_widget as their context object, so they stop with that widget.
class ThemeDemoSchool : public ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        SkinService::Settings settings;
        settings.forcedThemeId = 2101;
        m_service = std::make_unique<SkinService>(settings);
        m_service->registerOn(m_school);
        // Binding here lets the system choose a free port and makes its number known before the
        // server thread exists, so the address can be handed to the manager without waiting for
        // that thread.
        m_port = m_school.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_school.listen_after_bind(); });
        pointServiceAt("http://127.0.0.1:" + std::to_string(m_port));
        QObject::connect(m_tm, &ThemeManager::signal_setThemeStyle, m_widget,
            [this](QMap<QString, WidgetStyleInfo> map) { styles.push_back(map); });
        QObject::connect(m_tm, &ThemeManager::signal_themeNum, m_widget,
            [this](int num, int, int, ThemeCategoryList) { pageSizes.push_back(num); });
        QObject::connect(m_tm, &ThemeManager::signal_preThemeDownloadFinished, m_widget,
            [this](QString file) { previews.push_back(file); });
        QObject::connect(m_tm, &ThemeManager::signal_updatingTheme, m_widget, [this](int p) { progress.push_back(p); });
    }
    void TearDown() override
    {
        // stop() makes listen_after_bind return, and only then can join finish. The joinable test
        // covers a SetUp that ended at the port check, before a thread was started. The join must
        // come before the members go, because destroying a joinable std::thread terminates the
        // process.
        m_school.stop();
        if (m_thread.joinable())
            m_thread.join();
        ThemeTest::TearDown();
    }

    // The category list, asked for as the classroom does.
    QList<ThemeCategory> categories()
    {
        QList<ThemeCategory> list;
        bool done = false;
        NetRequestData request(ThemeManager::skinRequestUrl("c1", "u1", "pcapp/theme/category"));
        request.SetRawHeaders({ { "Authorization", kAuthorization } });
        auto* manager = new NetworkManager();
        QObject::connect(
            manager, &NetworkManager::getResult, m_widget,
            [&](QNetworkReply* reply) {
                // The list is filled before done is set, so a caller woken by done sees the whole
                // list.
                ParseJson::parseThemeCategoryFromJson(reply->readAll(), list);
                done = true;
                manager->deleteLater();
            },
            Qt::QueuedConnection);
        manager->Get(request);
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return list;
    }

    // Every image path a style map names: inside url(...) or the whole fragment.
    static QStringList imagePaths(const QMap<QString, WidgetStyleInfo>& style)
    {
        QStringList paths;
        // The capture stops at a quote or a closing bracket, so both url(/a/bg) and url("/a/bg")
        // give /a/bg.
        const QRegularExpression inUrl(QStringLiteral("url\\(\"?([^)\"]*)\"?\\)"));
        for (const std::string& key : SkinService::imageKeys()) {
            const QString image = style.value(QString::fromStdString(key)).image;
            auto it = inUrl.globalMatch(image);
            // A key absent from the map still adds one entry, because value() then returns a
            // default one. A lost image therefore fails the picture check instead of going
            // unnoticed.
            if (!it.hasNext())
                paths << image;
            while (it.hasNext())
                paths << it.next().captured(1);
        }
        return paths;
    }

    httplib::Server m_school;
    std::unique_ptr<SkinService> m_service;
    std::thread m_thread;
    int m_port = 0;
    std::vector<QMap<QString, WidgetStyleInfo>> styles;
    std::vector<int> pageSizes;
    std::vector<QString> previews;
    std::vector<int> progress;
};

// QImage recognises the format from the content, which matters here because cached files such as
// "7" have no extension. A missing or undecodable file gives a null image.
bool isPicture(const QString& path)
{
    return !QImage(path).isNull();
}

} // namespace

TEST_F(ThemeDemoSchool, CatalogueSkinAndForcedSkinLoadAsPictures)
{
    const QList<ThemeCategory> list = categories();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.front().categoryId, 7);
    m_tm->DownloadThemeCategoryImg(list);
    const QString categoryFolder = cache() + "/ThemeCategoryImg/";
    // entryList sorts by name, so this holds only once exactly these three files are present, with
    // no temporary file beside them.
    ASSERT_TRUE(waitUntil([&] {
        return QDir(categoryFolder).entryList(QDir::Files) == QStringList { "7", "8", "9" };
    }));
    for (const ThemeCategory& category : list)
        EXPECT_TRUE(isPicture(categoryFolder + QString::number(category.categoryId))) << category.categoryId;

    m_tm->slot_themeCategoryListRequest(8, 1);
    m_tm->slot_themeCategoryListRequest(8, 2);
    // Page 1 and page 2 of category 8 bring 8 and 3 skins, hence 11 previews.
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 11; }));
    std::sort(pageSizes.begin(), pageSizes.end());
    EXPECT_EQ(pageSizes, (std::vector<int> { 3, 8 })); // the two replies come in either order
    for (const QString& preview : previews)
        EXPECT_TRUE(isPicture(preview)) << preview.toStdString();

    m_tm->slot_themeInfoListRequest(2001);
    ASSERT_TRUE(waitUntil([&] { return styles.size() == 1; }));
    const QStringList picked = imagePaths(styles.back());
    EXPECT_EQ(picked.size(), 12); // backBtnHover names its image twice
    for (const QString& path : picked) {
        EXPECT_TRUE(path.startsWith(cache() + "/ThemeItems/2001/")) << path.toStdString();
        EXPECT_TRUE(isPicture(path)) << path.toStdString();
    }
    EXPECT_TRUE(styles.back()["toolRightBgColor"].color.startsWith("background-color:#FF"));

    // The picked skin has reported progress too; clearing leaves just the forced run's 30 and 60.
    progress.clear();
    m_tm->requestForceTheme();
    ASSERT_TRUE(waitUntil([&] { return styles.size() == 2; }));
    EXPECT_EQ(progress, (std::vector<int> { 30, 60 }));
    for (const QString& path : imagePaths(styles.back())) {
        EXPECT_TRUE(path.startsWith(cache() + "/ThemeItems/2101/")) << path.toStdString();
        EXPECT_TRUE(isPicture(path)) << path.toStdString();
    }
    EXPECT_EQ(readFile(cache() + "/forceThemeId.txt"), "2101");
    // The line end shows that this is the second skin remembered: 2001 created the file, and 2101
    // replaced its content.
    EXPECT_EQ(readFile(cache() + "/historyThemeId.txt"), "2101\n");

    // The colour-only skin of the same catalogue applies at once.
    m_tm->slot_themeInfoListRequest(2002);
    ASSERT_TRUE(waitUntil([&] { return styles.size() == 3; }));
    // A skin without images leaves the classroom's own image fragment in place, while its colours
    // replace the previous ones.
    EXPECT_EQ(styles.back()["BgImage"].image, "BgImage:image");
    EXPECT_NE(styles.back()["chatBgColor"].color, "chatBgColor:color");

    EXPECT_FALSE(allTraces().contains(kAuthorization));
}

TEST_F(ThemeDemoSchool, WithoutAuthorizationTheSchoolRefuses)
{
    // An empty authorization makes the service answer 401, which must show up in the traces and
    // not as a page of skins.
    m_tm->setClassInfo("c1", "u1", "");
    m_tm->slot_themeCategoryListRequest(7, 1);
    EXPECT_TRUE(waitUntil([&] { return allTraces().contains("requestThemeCategory failed! code:401"); }));
    EXPECT_TRUE(pageSizes.empty());
}
