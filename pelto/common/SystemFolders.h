#pragma once
#include <string>

namespace pelto {

// The user's special folders on this platform: Application Support is $XDG_DATA_HOME (else ~/.local/share),
// Library is $XDG_STATE_HOME (else ~/.local/state). Read at every call, no trailing separator, never created.
class SystemFolders
{
public:
    static std::string home();
    static std::string applicationSupport();
    static std::string library();
    static std::string executablePath(); // the running program's full path, empty when unknown
};

} // namespace pelto
