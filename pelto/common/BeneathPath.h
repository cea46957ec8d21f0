#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pelto {

// Paths below a trusted root folder, walked one part at a time with openat and O_NOFOLLOW: a part that is a link,
// "..", or no folder where one is needed refuses the path. The root itself is taken as it is.
class BeneathPath
{
public:
    // The parts of a relative path ("." and empty parts dropped); false for an absolute path or a ".." part.
    static bool split(const std::string& relative, std::vector<std::string>& parts);
    // The path of full below root, lexically; false when full is not root or below it.
    static bool relativeTo(const std::string& root, const std::string& full, std::string& relative);

    // The folder of the first count parts below the folder dirFd, as a new descriptor; folders that are
    // missing are made when create is set. -1 on refusal.
    static int openFolderAt(int dirFd, const std::vector<std::string>& parts, size_t count, bool create);
    // The same below root (relative "" is root itself).
    static int openFolder(const std::string& root, const std::string& relative, bool create);
    static bool makeFolders(const std::string& root, const std::string& relative);
    // What is at root/relative, the last part not followed either; false when nothing is there or the way
    // there is refused.
    static bool stat(const std::string& root, const std::string& relative, struct stat& st);
    // Everything at root/relative is gone; a link met inside is removed itself, never what it points at. True
    // when nothing was there.
    static bool removeAll(const std::string& root, const std::string& relative);
    // Whether every part of root/relative that exists is a folder, the last one also a plain file.
    static bool noLinks(const std::string& root, const std::string& relative);
};

} // namespace pelto
