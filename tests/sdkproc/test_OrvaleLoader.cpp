// Binding the simulated SDK frameworks at run time.
#include "OrvaleLoader.h"

#include "SdkProcTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sdkproc_test;

TEST(OrvaleLoader, LoadsVariantsByClassType)
{
    OrvaleLoader* loader = OrvaleLoader::getInstance();
    OrvaleLoader::setHotDirOverride(kFrameworks);
    loader->reset();
    ASSERT_TRUE(loader->loadOrvale("1v1"));
    EXPECT_EQ(loader->loadedType(), "1v1");
    void* handleSymbol = loader->getFunc("initCore");
    EXPECT_NE(handleSymbol, nullptr);
    EXPECT_TRUE(loader->loadOrvale("1v1")); // already loaded
    EXPECT_EQ(loader->getFunc("initCore"), handleSymbol);
    EXPECT_FALSE(loader->loadOrvale("group"));
    EXPECT_EQ(loader->loadedType(), "1v1");
    EXPECT_NE(loader->getVersion().find("1v1"), std::string::npos);

    loader->reset();
    loader->setAppType(1); // the first call of setAppType picks the other variant
    EXPECT_EQ(loader->loadedType(), "internationalization");
    EXPECT_NE(loader->getVersion().find("internationalization"), std::string::npos);
    loader->reset();
    OrvaleLoader::setHotDirOverride(std::string());
}

TEST(OrvaleLoader, MissingFrameworkMakesForwardersNoOps)
{
    QTemporaryDir empty;
    OrvaleLoader* loader = OrvaleLoader::getInstance();
    OrvaleLoader::setHotDirOverride(empty.path().toStdString() + "/");
    loader->reset();
    loader->initCore(124, 0, "{}");
    EXPECT_EQ(loader->loadedType(), "");
    EXPECT_EQ(loader->getVersion(), "");
    EXPECT_TRUE(loader->isSupportFaceDetect());
    // Every forwarder tries again: once the frameworks are there, the next call loads them.
    OrvaleLoader::setHotDirOverride(kFrameworks);
    EXPECT_TRUE(loader->isSupportFaceDetect());
    EXPECT_EQ(loader->loadedType(), "1v1");
    loader->reset();
    OrvaleLoader::setHotDirOverride(std::string());
}
