/*
 * Tests string splitting, an observer list, machine queries, GUIDs and directory creation. The
 * machine queries run against small fake directory trees in a TempHome, which the tests pass in
 * through the root setters of MachineInfo. Those roots, the environment and the MAC address cache
 * outlive a single test, so the tests that change them set them again at the end. They check with
 * EXPECT rather than ASSERT, so a failed check still reaches that last part.
 */
#include "MachineInfo.h"
#include "SharedObserverList.h"
#include "TempHome.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

namespace fs = std::filesystem;
using pelto::Util;

namespace {

struct SplitCase
{
    const char* text;
    const char* delimiter;
    std::vector<std::string> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; without it a failing case would print as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" at \"" << c.delimiter << "\"";
}

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

void writeInterface(const fs::path& root, const std::string& name, const std::string& address)
{
    fs::create_directories(root / name);
    std::ofstream(root / name / "address") << address << "\n";
}

} // namespace

TEST_P(SplitTest, CutsAtEveryDelimiter)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(Util::std_split(c.text, c.delimiter), c.pieces);
}

// Empty pieces at the front and in the middle are kept, but a delimiter at the end opens no
// further piece: "a,b,,c," gives four pieces, not five, and "x" cut at "x" gives one empty piece.
INSTANTIATE_TEST_SUITE_P(Table, SplitTest,
    ::testing::Values(SplitCase { "a,b,,c,", ",", { "a", "b", "", "c" } }, SplitCase { ",a", ",", { "", "a" } },
        SplitCase { "abc", "x", { "abc" } }, SplitCase { "x", "x", { "" } }, SplitCase { "x,,y", ",,", { "x", "y" } },
        SplitCase { "", ",", {} }, SplitCase { "abc", "", {} }));

TEST(SharedObserverList, KeepsOneEntryPerObjectAndSkipsNothingItself)
{
    SharedObserverList<std::shared_ptr<int>> list;
    auto a = std::make_shared<int>(1);
    auto sameValue = std::make_shared<int>(1);
    list.AddObserver(a);
    list.AddObserver(a);
    list.AddObserver(sameValue); // compared by object, not by value
    list.AddObserver(nullptr);
    // The second add of a is dropped; a, sameValue and the null pointer make three.
    EXPECT_EQ(list.observer_list_.size(), 3u);
    EXPECT_TRUE(list.HasObserver(a));
    // The null pointer is counted in the size, yet a lookup for it answers false.
    EXPECT_FALSE(list.HasObserver(nullptr));
    EXPECT_FALSE(list.HasObserver(std::make_shared<int>(1)));
    list.Clear();
    EXPECT_TRUE(list.observer_list_.empty());
    EXPECT_FALSE(list.HasObserver(a));
}

TEST(Util, MacAddressOfTheFirstEthernetInterfaceIsCached)
{
    TempHome home;
    const fs::path root = home.path().toStdString() + "/net";
    writeInterface(root, "lo", "00:00:00:00:00:00");
    writeInterface(root, "eth0", "3C:07:54:01:A2:FF");
    writeInterface(root, "eth1", "aa:bb:cc:dd:ee:ff");
    writeInterface(root, "dummy", "00:00:00:00:00:00");
    pelto::MachineInfo::setNetClassRoot(root.string());
    // An earlier lookup in this process may have filled the cache from another root.
    Util::clearMACAddrCache();

    testing::internal::CaptureStderr();
    // The colons go and the letters become lower case.
    EXPECT_EQ(Util::getMACAddr(), "3c075401a2ff");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("eth0"), std::string::npos)
        << "the interface and its address go to the system log, not to the terminal";

    fs::remove_all(root / "eth0"); // a second call does not look again
    EXPECT_EQ(Util::getMACAddr(), "3c075401a2ff");

    Util::clearMACAddrCache();
    EXPECT_EQ(Util::getMACAddr(), "aabbccddeeff");

    // With the whole tree gone the lookup gives an empty string.
    fs::remove_all(root);
    Util::clearMACAddrCache();
    EXPECT_EQ(Util::getMACAddr(), "");
    pelto::MachineInfo::setNetClassRoot("");
    Util::clearMACAddrCache();
}

TEST(Util, ScreenSizeIsZeroWithoutADisplay)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned; after
    // this the pointers are used only as "was it set".
    const std::string savedDisplay = display ? display : "";
    const std::string savedWayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Util::getScreenWidth(), 0);
    EXPECT_EQ(Util::getScreenHeight(), 0);

    TempHome home;
    const fs::path drm = home.path().toStdString() + "/drm";
    fs::create_directories(drm / "card0-HDMI-A-1");
    fs::create_directories(drm / "card0-eDP-1");
    std::ofstream(drm / "card0-HDMI-A-1" / "status") << "disconnected\n";
    std::ofstream(drm / "card0-eDP-1" / "status") << "connected\n";
    std::ofstream(drm / "card0-eDP-1" / "modes") << "2560x1600\n1920x1200\n";
    pelto::MachineInfo::setDrmClassRoot(drm.string());
    // The size now comes from the first line of the connected output's modes, so 2560x1600 and not
    // 1920x1200; the disconnected output is passed over.
    setenv("DISPLAY", ":0", 1);
    EXPECT_EQ(Util::getScreenWidth(), 2560);
    EXPECT_EQ(Util::getScreenHeight(), 1600);
    pelto::MachineInfo::setDrmClassRoot("");

    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    // No else branch is needed: the variable is still unset from above.
    if (wayland)
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

TEST(Util, GuidsAreNewUpperCaseUuids)
{
    // The fixed 4 is the UUID version for random ones, and [89AB] holds the variant bits.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    const std::string a = Util::makeGUID();
    const std::string b = Util::makeGUID();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    EXPECT_NE(a, b);
    EXPECT_EQ(Util::os(), "mac");
}

TEST(Util, CreateMultiDirRefusesAnExistingPath)
{
    TempHome home;
    const std::string path = home.path().toStdString() + "/a/b/c";
    EXPECT_TRUE(Util::createMultiDir(path));
    EXPECT_TRUE(Util::isFileExist(path));
    // The directory is there, but the call reports success only when it made it.
    EXPECT_FALSE(Util::createMultiDir(path));
    EXPECT_FALSE(Util::isFileExist(path + "/missing"));
}
