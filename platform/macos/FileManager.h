#pragma once
#include <string>

namespace macos {

// Removes a file, a link or a folder with its content (links are removed, never followed).
// Answers true when nothing is left at the path.
bool removeItem(const std::string& path);

// Makes the folder path and (withParents) every missing folder above it, each owner-only (0700) as a new folder in
// the user's folders should be; folders already there keep their mode. Answers true when path is a folder then.
bool makeFolder(const std::string& path, bool withParents = true);

// Writes data to a new owner-only file beside path, syncs it and renames it over path: a crash never leaves a torn
// file, and a link in path's place is replaced, never written through. On failure error holds the reason.
bool replaceFile(const std::string& path, const std::string& data, std::string& error);

} // namespace macos
