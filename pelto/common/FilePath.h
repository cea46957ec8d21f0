#pragma once
#include <string>

namespace pelto {

// Path texts with "/" as the only separator.
class FilePath
{
public:
    static const char separators_[];
    static const std::size_t separators_length_;

    static bool IsEndWithSeperator(const std::string& path);
    static std::string::size_type GetLastSeparatorPosition(const std::string& path); // npos when none
    static std::string AppendFilepath(const std::string& first, const std::string& second);
    static std::string ToUnixPath(const std::string& path);
    static std::string GetFileNameFromUrl(const std::string& url);
};

} // namespace pelto
