#pragma once

#include "include/cef_base.h"

bool CefCreateDirectory(const CefString& full_path);
bool CefDirectoryExists(const CefString& path);
// Deletes a file, or a folder (with its content only when recursive). True when nothing is left at the path.
bool CefDeleteFile(const CefString& path, bool recursive);
