/*
 * Checks path joining and splitting, folder creation, existence checks, deletion and the folders
 * built from the app's name. The string tests compare results directly. The tests that touch the
 * disk work under a TempHome and capture stderr, because the helpers' console text is part of what
 * is compared. The AppInfoManager test works on one shared instance, so it has to put the former
 * name back.
 */
#include "AppInfoManager.h"
#include "File.h"
#include "FilePath.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using pelto::FilePath;

namespace {

// One row of the join table: the two inputs and the exact text their join must give.
struct JoinCase
{
    const char* first;
    const char* second;
    const char* joined;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// JoinCase; otherwise a failing row is shown as raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << "\"" << c.first << "\" + \"" << c.second << "\"";
}

class AppendFilepathTest : public ::testing::TestWithParam<JoinCase>
{
};

} // namespace

TEST_P(AppendFilepathTest, JoinsWithOneSeparator)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(FilePath::AppendFilepath(c.first, c.second), c.joined);
}

// Outer blanks go from both parts and the separators at the seam become one, so "a//" and "//b"
// give "a/b". An empty part still leaves the separator, and those away from the seam stay, as in
// "x/y/z/".
INSTANTIATE_TEST_SUITE_P(Table, AppendFilepathTest,
    ::testing::Values(JoinCase { " a ", "/b", "a/b" }, JoinCase { "a", "", "a/" }, JoinCase { "a/", "/b", "a/b" },
        JoinCase { "a//", "//b", "a/b" }, JoinCase { "", "b", "/b" }, JoinCase { "\t\r\n", "b", "/b" },
        JoinCase { "a", "///", "a/" }, JoinCase { "x/y\v", " z/ ", "x/y/z/" }));

TEST(FilePath, FileNameFromUrlAndSeparators)
{
    EXPECT_EQ(FilePath::GetFileNameFromUrl("a/b/c.zip"), "c.zip");
    // A name counts only after a separator, so a bare "c.zip" gives the same empty result as a
    // path ending in one.
    EXPECT_EQ(FilePath::GetFileNameFromUrl("c.zip"), "");
    EXPECT_EQ(FilePath::GetFileNameFromUrl("a/b/"), "");
    EXPECT_TRUE(FilePath::IsEndWithSeperator("a/"));
    EXPECT_FALSE(FilePath::IsEndWithSeperator("a"));
    EXPECT_FALSE(FilePath::IsEndWithSeperator(""));
    EXPECT_EQ(FilePath::GetLastSeparatorPosition("a/b/c"), 3u);
    EXPECT_EQ(FilePath::GetLastSeparatorPosition("abc"), std::string::npos);
    EXPECT_EQ(FilePath::ToUnixPath("a/b"), "a/b");
}

TEST(File, CreateMultiFolderMakesThePathsFolder)
{
    TempHome home;
    const std::string root = home.path().toStdString();

    // Only the part up to the last separator is made, so z.txt does not become a folder.
    EXPECT_TRUE(pelto::File::CreateMultiFolder(root + "/x/y/z.txt"));
    EXPECT_TRUE(fs::is_directory(root + "/x/y"));
    EXPECT_FALSE(fs::exists(root + "/x/y/z.txt"));

    EXPECT_TRUE(pelto::File::CreateMultiFolder(root + "/p/q/"));
    EXPECT_TRUE(fs::is_directory(root + "/p/q"));

    EXPECT_TRUE(pelto::File::CreateMultiFolder(root + "/p/q/")); // already there
    EXPECT_FALSE(pelto::File::CreateMultiFolder(""));

    // A regular file standing where a folder is needed makes the creation fail. The temporary
    // stream closes at the end of the statement.
    std::ofstream(root + "/blocker") << "file";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pelto::File::CreateMultiFolder(root + "/blocker/sub/"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("create folder path failed."), std::string::npos);
}

TEST(File, ExistenceChecksAndDeleteReportOnTheConsole)
{
    TempHome home;
    const std::string file = home.path().toStdString() + "/f.txt";
    std::ofstream(file) << "x";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(pelto::IsDirExist(file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(pelto::IsPathExist(file));
    // The spelling is part of the compared text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "file eixst.\n");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(pelto::IsDirExist(home.path().toStdString()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "folder exist.\n");

    const std::string folder = home.path().toStdString() + "/tree";
    fs::create_directories(folder + "/a/b");
    std::ofstream(folder + "/a/b/c") << "c";
    testing::internal::CaptureStderr();
    EXPECT_EQ(pelto::File::FileDelete(folder), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "file eixst.\nfile delete succeed.\n");
    EXPECT_FALSE(fs::exists(folder));

    testing::internal::CaptureStderr();
    // A path that is already gone also gives 0, so 0 does not prove that something was removed.
    EXPECT_EQ(pelto::File::FileDelete(folder), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AppInfoManager, FoldersFollowTheNameAndTheXdgFolders)
{
    TempHome home;
    AppInfoManager* info = AppInfoManager::GetInstance();
    EXPECT_EQ(info, AppInfoManager::GetInstance());
    // The instance outlives this test, so the name is kept for the last line to restore.
    const std::string oldName = info->GetName();

    info->SetName("BRENZO");
    EXPECT_EQ(info->GetLogPath(), home.library().toStdString() + "/Logs/BRENZO");
    // The name appears twice, as given and in lower case.
    EXPECT_EQ(info->GetCachePath(), home.appSupport().toStdString() + "/BRENZO/Partitions/brenzo/download");

    info->SetName("  //BRENZO"); // blanks and leading separators go, a trailing one stays
    EXPECT_EQ(info->GetLogPath(), home.library().toStdString() + "/Logs/BRENZO");
    info->SetName("BRENZO/");
    EXPECT_EQ(info->GetLogPath(), home.library().toStdString() + "/Logs/BRENZO/");

    EXPECT_FALSE(fs::exists(home.library().toStdString() + "/Logs")); // nothing is created
    EXPECT_EQ(GetSupportDirectory(), home.appSupport().toStdString());
    EXPECT_FALSE(info->GetWorkPath().empty());
    info->SetName(oldName);
}
