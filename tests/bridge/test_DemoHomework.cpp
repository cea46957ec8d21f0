#include "BridgeFixture.h"
#include "DemoChildren.h"
#include "HomeworkService.h"
#include "StartPage.h"

#include <QFileInfo>
#include <QJsonArray>

// The demo school's homework on the real helper: the start page fetches the archive from the school named in
// "homeworkHosts", shows the progress, then the unpacked folder in its title.
TEST(DemoHomework, ArchiveHoldsTheStory)
{
    const HomeworkService homework;
    EXPECT_EQ(homework.digest().size(), 32u);
    EXPECT_NE(homework.script().find(homework.digest()), std::string::npos);
}

class DemoHomeworkPage : public BridgeFixture
{
};

TEST_F(DemoHomeworkPage, StartPageShowsTheProgressThenTheHomeworkFolder)
{
    const HomeworkService homework;
    const DemoChildren children;
    const StartPage page(children, "", 0);
    pages_.setReply(
        "GET", "/homework.js", { 200, homework.script(), { { "Content-Type", "application/javascript" } } });
    pages_.setReply("GET", "/homework/" + homework.digest() + ".zip", { 200, homework.archive(), {} });
    config_["homeworkHosts"] = QJsonArray { QString::fromStdString(pages_.baseUrl()) };
    writeConfig();
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, trustedPage("/", page.startHtml()));
    const QString folder = home_.appSupport() + "/LuMoVenxo/homework/" + QString::fromStdString(homework.digest());
    EXPECT_TRUE(waitFor([&] { return !titles_.isEmpty() && titles_.last().contains("作业 " + folder); }, 20000))
        << (titles_.isEmpty() ? "" : titles_.last().toStdString());
    EXPECT_TRUE(QFileInfo::exists(folder + "/story.html"));
    EXPECT_TRUE(titles_.filter("%").size() > 0) << "the progress was shown";
}
