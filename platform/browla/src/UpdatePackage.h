#pragma once
#include <string>

namespace browla {

// The update package: a zip archive of the application folder, its names relative to the folder
// ("Contents/MacOS/LumoVenxo", ...), Unix modes and symbolic links kept.
class UpdatePackage
{
public:
    // The three programs every application folder holds, relative to it.
    static const char* const kPrograms[3];

    // Unpacks archivePath into the empty folder target. Refuses (false with the reason, target left for the
    // caller to remove) an absolute name, a ".." component, a name through a link or a file, a link that is
    // absolute or leaves the folder, any other kind of file, and more than a million entries or 4 GiB.
    // Modes keep only the owner's bits and read and execute for others.
    static bool unpack(const std::string& archivePath, const std::string& target, std::string& error);

    // The three programs are executable files (no links) and Contents/Resources/config.json names version.
    static bool verifyFolder(const std::string& folder, const std::string& version, std::string& error);
};

} // namespace browla
