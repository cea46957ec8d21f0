/*
 * Trims, joins and splits path texts without touching the file system.
 */
#include "FilePath.h"

#include <cstring>

namespace pelto {

const char FilePath::separators_[] = "/";
const std::size_t FilePath::separators_length_ = 1;

namespace {

// NUL, blank, tab, carriage return, line feed and vertical tab.
const char kTrimSet[] = { '\0', ' ', '\t', '\r', '\n', '\v' };

bool isTrim(char c)
{
    // memchr with an explicit size is needed because the set starts with NUL, which would end a
    // string search at once.
    return std::memchr(kTrimSet, c, sizeof(kTrimSet)) != nullptr;
}

bool isSeparator(char c)
{
    return std::memchr(FilePath::separators_, c, FilePath::separators_length_) != nullptr;
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrim(text[begin]))
        ++begin;
    while (end > begin && isTrim(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

bool FilePath::IsEndWithSeperator(const std::string& path)
{
    return separators_length_ > 0 && !path.empty() && isSeparator(path.back());
}

std::string::size_type FilePath::GetLastSeparatorPosition(const std::string& path)
{
    return path.rfind(separators_[0]);
}

// Leaves exactly one separator at the joint: "/a/b/ " and "/c" give "/a/b/c". An empty first part
// gives "/c", an empty second part leaves a trailing separator, and separators at the end of
// second are kept.
std::string FilePath::AppendFilepath(const std::string& first, const std::string& second)
{
    std::string a = trimmed(first);
    std::string b = trimmed(second);
    while (!a.empty() && isSeparator(a.back()))
        a.pop_back();
    std::size_t lead = 0;
    while (lead < b.size() && isSeparator(b[lead]))
        ++lead;
    return a + separators_[0] + b.substr(lead);
}

std::string FilePath::ToUnixPath(const std::string& path)
{
    return path;
}

std::string FilePath::GetFileNameFromUrl(const std::string& url)
{
    const auto pos = url.rfind(separators_[separators_length_ - 1]);
    if (pos == std::string::npos)
        return {};
    return url.substr(pos + 1);
}

} // namespace pelto
