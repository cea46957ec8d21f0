#pragma once

#include "AbilityBase.h"

#include <string>

// Files below the download folder for the page: "downLoad" a list, "clearCache", "checkFilePath", and
// "uploadFile", which is taken and does nothing. Every path the page gives stays below the folder.
class FileManagerAbility : public AbilityBase
{
public:
    bool Handle(const CefString& name, const CefString& method, const CefString& params,
        CefRefPtr<CefV8Value>& retval) override;
    std::vector<std::string> Methods() override;

    // The target of one download item, its folder (and the download folder) created; empty when it would not lie
    // strictly inside the download folder or its way there passes a link.
    static std::string GetFullPath(const std::string& url, const std::string& localPath);
    // The download folder joined with localPath, and with the URL's last part for a folder (not normalised).
    static std::string JoinedPath(const std::string& url, const std::string& localPath);
    // The download folder joined with path, normalised, when that is the folder itself or below it.
    static bool ResolveBelowRoot(const std::string& joined, bool allowRoot, std::string& resolved);
    static std::string Root();

private:
    void DownloadFile(const std::string& params);
    void CleanUpCache(const std::string& params);
    void CheckFilePath(const std::string& params);
    void UploadFile(const std::string& params);
};
