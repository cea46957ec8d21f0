#pragma once
#include <string>

namespace macos {

// Removes a file, a link or a folder with its content (links are removed, never followed).
// Answers true when nothing is left at the path.
bool removeItem(const std::string& path);

} // namespace macos
