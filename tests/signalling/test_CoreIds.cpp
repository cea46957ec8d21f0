// Registered first in this program, so its InitCore is the process's first.
#include "FacadeFixture.h"

namespace {

// Read before main: no core exists yet.
const int g_coreIdAtStart = OrvaleWrapper::currentCoreId();

} // namespace

using CoreIds = FacadeFixture;

TEST_F(CoreIds, FirstCoreIs124AndEveryInitTakesTheNext)
{
    EXPECT_EQ(g_coreIdAtStart, 123);
    const int first = OrvaleWrapper::currentCoreId();
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 5, 0, &receiver);
    EXPECT_EQ(OrvaleWrapper::currentCoreId(), first + 1);
    if (first == 123) {
        EXPECT_EQ(proxy.named("initCore"), QStringList { R"(initCore(124,0,{"LINE":1}))" });
    }
    OrvaleWrapper::DestroyCore();
    EXPECT_EQ(OrvaleWrapper::currentCoreId(), first + 1); // destroying keeps the id
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 5, 3, &receiver);
    EXPECT_EQ(OrvaleWrapper::currentCoreId(), first + 2);
    EXPECT_EQ(proxy.named("initCore").last(), QStringLiteral(R"(initCore(%1,3,{"LINE":5}))").arg(first + 2));
    EXPECT_EQ(signallingtest::qosMessages("app_orvale_initCore"),
        (QStringList { "type:0;line:5;roomType:0", "type:1;line:5;roomType:3" }));
}
