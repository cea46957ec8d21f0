/*
 * Runs one shared check over both error pages: size, message, button label, the reload signal on
 * each click, and the layout after a resize. A single template serves the two classes because both
 * offer ui() with the same widget names and a signal_reloadUrl.
 */
#include "ClassroomCrashWidget.h"
#include "NetworkErrorWidget.h"
#include "Ui_ClassroomCrashWidget.h"
#include "Ui_NetworkErrorWidget.h"

#include <gtest/gtest.h>

namespace {

template <typename Page> void checkPage(const QString& message, QSize size)
{
    Page page;
    EXPECT_EQ(page.size(), size);
    EXPECT_EQ(page.ui()->label_2->text(), message);
    EXPECT_EQ(page.ui()->btnReload->text(), QString::fromUtf8("重新加载"));
    int reloads = 0;
    QObject::connect(&page, &Page::signal_reloadUrl, [&] { ++reloads; });
    page.ui()->btnReload->click();
    page.ui()->btnReload->click();
    EXPECT_EQ(reloads, 2) << "once per click, also without a url";

    page.resize(1200, 900);
    page.show();
    EXPECT_EQ(page.ui()->label->size(), QSize(300, 300));
    EXPECT_EQ(page.ui()->btnReload->size(), QSize(140, 40));
    // Half of the 1200 wide page is 600; the tolerance of 1 allows for the rounding of an integer
    // centre.
    EXPECT_NEAR(page.ui()->btnReload->geometry().center().x(), 600, 1);
    const QImage shot = page.grab().toImage();
    EXPECT_NE(shot.pixel(2, 2), QColor(Qt::white).rgb()) << "background drawn over the page";
}

TEST(BrowserErrorPages, ShowTheirTextsAndReloadOncePerClick)
{
    checkPage<NetworkErrorWidget>(QString::fromUtf8("啊哦…无网络链接，检查一下网络吧~"), QSize(902, 644));
    checkPage<ClassroomCrashWidget>(QString::fromUtf8("抱歉，教室出错了…"), QSize(987, 758));
}

} // namespace
