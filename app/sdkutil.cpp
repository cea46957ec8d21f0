/*
 * Writes log text to several outputs and supplies the cache and program folders. The printf-style
 * log() formats into a fixed buffer and hands the result to the string overload, which does the
 * writing.
 */
#include "sdkutil.h"

#include "Alert.h"
#include "FileManager.h"
#include "SpecialFolders.h"
#include "SystemLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QString>

#include <cstdarg>
#include <cstdio>

namespace sdkutil {

namespace {

constexpr size_t kBufferSize = 1024;
constexpr size_t kFormatLimit = kBufferSize - 1; // vsnprintf keeps limit - 1 bytes of text

} // namespace

void log(const char* format, ...)
{
    char buffer[kBufferSize] = {};
    va_list args;
    va_start(args, format);
    // A cut text still gives n >= 0, the length it would have had; only a formatting error is
    // negative.
    const int n = vsnprintf(buffer, kFormatLimit, format, args);
    va_end(args);
    if (n < 0)
        buffer[0] = '\0';
    // The std::string selects the other overload; passing buffer itself would call this function
    // again, with the text as its format.
    log(std::string(buffer));
}

void log(const std::string& text)
{
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
    macos::systemLog(text);
    qDebug().noquote() << QString::fromStdString(text);
}

void _DebugAlert()
{
    macos::showAlert("提示", "调试阻断", macos::AlertStyle::Warning, "确定");
}

bool CreateMultiDirectory(const std::string& path)
{
    const QString p = QString::fromLocal8Bit(path.c_str());
    if (QFileInfo::exists(p))
        return false;
    if (!macos::makeFolder(QFile::encodeName(p).toStdString())) {
        macos::systemLog("create cache path failed.");
        return false;
    }
    return true;
}

std::string GetCachePath()
{
    const std::string path = macos::applicationSupportPath() + "/BRENZO/Partitions/brenzo/";
    if (!QFileInfo::exists(QString::fromLocal8Bit(path.c_str())))
        CreateMultiDirectory(path);
    // Ends in a slash and is returned even if the folder could not be created.
    return path;
}

std::string GetExePath()
{
    const std::string exe = macos::executablePath();
    const size_t slash = exe.rfind('/');
    // "/opt/app/run" has its last slash at 8 and gives "/opt/app", without a closing slash.
    return slash == std::string::npos ? exe : exe.substr(0, slash);
}

} // namespace sdkutil
