/*
 * Checks the sign-in data made for the demo children and the start page that carries it. Two
 * DemoChildren objects side by side show which values are fixed and which differ from one object
 * to the next; lookups then accept only the values of the object asked. The page tests read the
 * generated HTML for the token and the road, and follow how opening a class uses the road up.
 */
#include "DemoChildren.h"

#include <gtest/gtest.h>

TEST(DemoChildren, EachStartMakesAFreshSignInThatOnlyItsOwnChildPasses)
{
    const DemoChildren first;
    const DemoChildren second;
    const DemoChildren::Child& child = first.first();
    EXPECT_EQ(child.studentId, second.first().studentId) << "ids and names are fixed";
    EXPECT_EQ(child.userName, second.first().userName);
    EXPECT_NE(child.authorization, second.first().authorization) << "made afresh";
    EXPECT_NE(child.userToken, second.first().userToken);
    EXPECT_EQ(child.authorization.size(), 32u);

    // Compares addresses: the lookup gives a pointer to the stored child, not to a copy.
    EXPECT_EQ(first.byAuthorization(child.authorization), &child);
    EXPECT_EQ(first.byAuthorization("\"" + child.authorization + "\""), &child) << "as the cookie holds it";
    EXPECT_EQ(first.byAuthorization("Bearer " + child.authorization), &child);
    // Near misses: nothing, empty quotes, the other object's token, one character too few, one too
    // many, and the child's other token.
    for (const std::string& other : { std::string(), std::string("\"\""), second.first().authorization,
             child.authorization.substr(1), child.authorization + "x", child.userToken })
        EXPECT_EQ(first.byAuthorization(other), nullptr) << other;
    EXPECT_EQ(first.byStudentId(child.studentId), &child);
    EXPECT_EQ(first.byStudentId("1"), nullptr);
}

#include "StartPage.h"

TEST(DemoStartPageText, CarriesTheFreshSignInAndOnlyAKnownRoad)
{
    const DemoChildren children;
    const std::string html = StartPage(children, "web").startHtml();
    EXPECT_NE(html.find("\"authorization\":\"" + children.first().authorization + "\""), std::string::npos);
    EXPECT_NE(html.find("var enterRoad = \"web\";"), std::string::npos);
    // The road is written between quotes in the page's script, so just the known words come
    // through; a value with quotes of its own gives the empty road, as an unknown word does.
    const struct
    {
        const char* value;
        const char* road;
    } cases[] = { { "web", "web" }, { "native", "native" }, { "courseware", "courseware" }, { "\"; alert(1); \"", "" },
        { "", "" } };
    for (const auto& c : cases) {
        setenv("DEMO_ENTER", c.value, 1);
        EXPECT_EQ(StartPage::enterRoadFromEnvironment(), c.road) << c.value;
    }
    // The environment is shared by the whole process, so the last case must not stay behind for
    // later tests.
    unsetenv("DEMO_ENTER");
}

TEST(DemoStartPageText, TakesItsRoadOncePerRunOfTheSchool)
{
    const DemoChildren children;
    const struct
    {
        const char* road;
        const char* otherClass;
        const char* roadClass;
    } cases[] = {
        { "native", StartPage::kVendorLineClass, StartPage::kOwnLineClass },
        { "vendor", StartPage::kOwnLineClass, StartPage::kVendorLineClass },
    };
    // Each road is used up by a class of its own line: opening the vendor class leaves "native"
    // pending, and opening the own line's class then empties it.
    for (const auto& c : cases) {
        StartPage page(children, c.road);
        page.classOpened(c.otherClass);
        EXPECT_EQ(page.pendingRoad(), c.road) << "another class leaves the road open";
        EXPECT_NE(page.startHtml().find(std::string("var enterRoad = \"") + c.road + "\";"), std::string::npos);
        page.classOpened(c.roadClass);
        EXPECT_EQ(page.pendingRoad(), "") << c.road;
        EXPECT_NE(page.startHtml().find("var enterRoad = \"\";"), std::string::npos) << "only the buttons now";
    }
}
