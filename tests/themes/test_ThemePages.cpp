// The skin notice and the two progress pages, offscreen.
#include "ForbidTheme.h"
#include "ResourceNames.h"
#include "Skinning.h"
#include "ThemeResources.h"
#include "ThemeTestEnv.h"
#include "Ui_Skinning.h"
#include "Ui_UpdatingTheme.h"
#include "UpdatingTheme.h"

#include "AnalyticsOutbox.h"
#include "CLocalLog.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>

using namespace themetest;

namespace {

// Matches need both the event and the message to be equal. Every try flushes the log first,
// because an entry still waiting there would not be in the outbox. The answer is false once 5
// seconds pass without a match.
bool outboxHas(const QString& event, const QString& message)
{
    return waitUntil(
        [&] {
            CLocalLog::ShareInstance()->flush();
            for (const OutboxEvent& e : readAnalyticsOutbox()) {
                if (e.event == event && e.message == message)
                    return true;
            }
            return false;
        },
        5000);
}

} // namespace

TEST(ThemePages, EveryPictureOfThePagesResolves)
{
    ThemeResources::init();
    for (const QString& path : ResourceNames::themeResourcePaths())
        EXPECT_TRUE(QImageReader(path).canRead()) << path.toStdString();
    QMovie dino(QString::fromLatin1(ResourceNames::ThemeDino));
    // A still picture would give one frame, so more than one shows that the animation itself was
    // read.
    EXPECT_GT(dino.frameCount(), 1);
    // Cross-multiplying tests for exactly 4:3 without the rounding of an integer division.
    EXPECT_EQ(QImageReader(ResourceNames::ThemeDefaultPreview).size().width() * 3,
        QImageReader(ResourceNames::ThemeDefaultPreview).size().height() * 4);
}

TEST(ThemePages, TheNoticeIsSmallAndSaysWhenSkinsChange)
{
    ForbidTheme notice(nullptr);
    EXPECT_EQ(notice.size(), QSize(260, 40));
    // Equal minimum and maximum sizes mean that a layout or the user cannot resize the notice.
    EXPECT_EQ(notice.minimumSize(), notice.maximumSize());
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(notice.text(), QStringLiteral("换肤功能只能在课前或者课后使用哦~"));
    EXPECT_EQ(notice.label()->styleSheet(), "font-size:14px;color:white;");
    EXPECT_EQ(notice.label()->height(), 20);
}

TEST(ThemePages, BothPagesStartAtTheFormsValueAndShowWhatTheyAreGiven)
{
    UpdatingTheme updating(nullptr);
    Ui_UpdatingTheme* u = updating.form();
    // Bar and label disagree at first, 24 against "0". They agree from the first setProgressValue
    // on, which writes the same number to both.
    EXPECT_EQ(u->progressBar->value(), 24);
    EXPECT_EQ(u->labelProgress->text(), "0");
    EXPECT_EQ(u->progressBar->size(), QSize(409, 20));
    EXPECT_FALSE(u->progressBar->isTextVisible());
    EXPECT_EQ(updating.movie()->state(), QMovie::Running);
    EXPECT_EQ(updating.objectName(), "UpdatingTheme");

    updating.setProgressValue(60);
    EXPECT_EQ(u->label_8->text(), QStringLiteral("正在更新皮肤..."));
    EXPECT_EQ(u->labelProgress->text(), "60");
    EXPECT_EQ(u->label_6->text(), "%");
    EXPECT_EQ(u->progressBar->value(), 60);
    EXPECT_TRUE(outboxHas("app_theme_UpdatingTheme_setProgressValue", "ProgressValue: 60"));

    Skinning skinning(nullptr);
    Ui_Skinning* s = skinning.form();
    // The Skinning form leaves this pointer null, so code shared by both pages has to test it
    // before use. In UpdatingTheme the same member is a real button, which the next test clicks.
    EXPECT_EQ(s->btnCancle, nullptr);
    EXPECT_TRUE(skinning.findChildren<QPushButton*>().isEmpty());
    EXPECT_EQ(s->label_8->text(), QStringLiteral("换装中..."));
    EXPECT_EQ(s->labelProgress->text(), "0");
    EXPECT_EQ(s->progressBar->value(), 24);
    skinning.setProgressValue(30);
    EXPECT_EQ(s->labelProgress->text(), "30");
    EXPECT_TRUE(outboxHas("app_theme_skinning_setProgressValue", "ProgressValue: 30"));
}

TEST(ThemePages, CancelHidesTheClassEntryPageAndTellsTheService)
{
    QWidget screen;
    // The page belongs to screen, which deletes it at the end of the test.
    auto* updating = new UpdatingTheme(&screen);
    screen.show();
    updating->show();
    // The manager is one instance shared by the tests. Clearing the flag here means a later true
    // can come from the click alone, and clearing it again at the end keeps later tests from
    // starting cancelled.
    ThemeManager::getInstance()->m_cancelUpdate = false;
    updating->form()->btnCancle->click();
    EXPECT_TRUE(updating->isHidden());
    EXPECT_TRUE(ThemeManager::getInstance()->m_cancelUpdate);
    ThemeManager::getInstance()->m_cancelUpdate = false;
}
