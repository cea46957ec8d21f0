// The demo school's start page takes the client into its native classes: the page signs the demo child in through
// its cookies and opens the class; the real helper, main window and brenzosdk take it into the room.
#include "NativeClassFixture.h"

#include "BridgeOriginConfig.h"
#include "CInterfaceCallbackImpl.h"
#include "StartPage.h"
#include "Util.h"

#include <Keychain.h>
#include <MemoryKeychain.h>
#include <browla/IInterfaceCallback.h>

#include <QStringList>

class DemoStartPageClasses : public NativeClassFixture
{
protected:
    void beforeWindow() override
    {
        m_previousKeychain = macos::Keychain::setShared(m_keychain);
        bridge = std::make_unique<BridgeOriginConfig>(base.toStdString());
        browla::SetCallback(&callback);
        qputenv("LUMO_START_URL", (base + "/").toUtf8());
    }
    void TearDown() override
    {
        NativeClassFixture::TearDown();
        Util_SetMainWindow(nullptr);
        browla::SetCallback(nullptr);
        qunsetenv("LUMO_START_URL");
        bridge.reset();
        macos::Keychain::setShared(m_previousKeychain);
    }
    // The start page of the school, taking the road by itself.
    void takeRoad(const char* road)
    {
        startPage = std::make_unique<StartPage>(children, road, 100);
        startPage->registerOn(school);
    }

    std::unique_ptr<StartPage> startPage;
    std::unique_ptr<BridgeOriginConfig> bridge;
    CInterfaceCallbackImpl callback;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previousKeychain;
};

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
