#pragma once
#include <string>

namespace pelto {

// Existence checks; each writes its line to the system console when the answer is true.
bool IsPathExist(const std::string& path);
bool IsDirExist(const std::string& path);

class File
{
public:
    static int FileDelete(const std::string& path); // file or whole folder; always 0
    static bool CreateMultiFolder(const std::string& path); // the path's folder, with missing parents
};

} // namespace pelto
