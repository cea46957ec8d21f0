#pragma once
#include <string>

// The macOS special folders mapped onto the XDG layout. Every answer honours HOME and the XDG_* variables
// at the time of the call, has no trailing separator and is not created.
namespace macos {

std::string homePath();               // $HOME (or the password database)
std::string applicationSupportPath(); // $XDG_DATA_HOME, else ~/.local/share
std::string libraryPath();            // $XDG_STATE_HOME, else ~/.local/state
std::string desktopPath();            // $XDG_DESKTOP_DIR or user-dirs.dirs, else ~/Desktop
std::string temporaryPath();          // $TMPDIR, else /tmp
std::string executablePath();         // the running program's full path
std::string executableDir();          // its folder

} // namespace macos
