// The demo school's start page takes the client into its native classes: the page signs the demo child in through
// its cookies and opens the class; the real helper, main window and brenzosdk take it into the room.
#include "DemoStartPageFixture.h"

#include <QStringList>

class DemoStartPageVendorRoad : public DemoStartPageClasses
{
protected:
    void moreRoutes() override { takeRoad("vendor"); }
};

TEST_F(DemoStartPageVendorRoad, EntersTheVendorLineClassWithCode0)
{
    Util_SetMainWindow(window.get());
    QStringList classes;
    QObject::connect(window.get(), &MainWindow::signal_ShowNAClassUI, window.get(),
        [&](QString type, QString classId, QString student, QString auth, QString, QString) {
            classes << QStringList { type, classId, student, auth }.join('|');
        });
    ASSERT_TRUE(waitUntil(
        [this] { return window->classRoom() && window->subViewStack()->currentWidget() == window->classRoom(); },
        20000))
        << classes.join(", ").toStdString();
    const DemoChildren::Child& child = children.first();
    EXPECT_EQ(classes,
        QStringList { QStringLiteral("dby|%1|%2|%3")
                          .arg(QString::fromLatin1(StartPage::kVendorLineClass),
                              QString::fromStdString(child.studentId), QString::fromStdString(child.authorization)) });
    EXPECT_TRUE(events("app_ui_enterRoomResult").contains("code:0"));
    leave();
}
