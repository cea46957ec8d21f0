#pragma once
#include <string>

namespace browla {

// Folder of the shipped config.json: $LUMO_RESOURCES_DIR when set (test and tool override), otherwise the
// Resources folder of the application folder, found from the running executable.
std::string resourcesDir();
std::string shippedConfigPath();

// The browser cache folder (Application Support + "/LuMoVenxo/Partitions/brenzo"); not created.
std::string cacheFolderPath();
// The same, created with mode 0700 where missing. Answers the path also when creating failed.
std::string ensureCacheFolder();

// Creates path and every missing parent with the given mode; true when the folder exists afterwards.
bool makePath(const std::string& path, unsigned mode);

} // namespace browla
