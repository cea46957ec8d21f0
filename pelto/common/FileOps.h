#pragma once
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pelto {

// File-system steps of the log writer and its sweep. Failures come back as false with the reason in error.
bool createFileWithPath(const std::string& path, std::string& error); // existing file kept as it is
// Appends and syncs to disk; the file is made owner-only when missing and never opened through a link.
bool WriteLog(const std::string& path, const std::string& data);
bool isPlainFile(const std::string& path); // a regular file itself, not a link to one
// True when path is a folder itself (not a link), made owner-only; created (0700) when missing.
bool ensurePrivateFolder(const std::string& path);
// What is at path, not following a link there; when nothing is, a folder (0700) is made first, with its parents.
bool statOrMakeFolder(const std::string& path, struct stat& st);
bool getFileListInFolderWithPath(const std::string& folder, std::vector<std::string>& names, std::string& error);
bool removeFileOfPath(const std::string& path); // true when nothing is left there
// The entry's birth time; the last status change where the file system keeps no birth time.
bool getCreationTime(const std::string& path, std::chrono::system_clock::time_point& created);

} // namespace pelto
