/*
 * Prefixes a text with its level and the current time and queues it in LogManager; the printf
 * forms build their text first.
 */
#include "LocLog.h"

#include "LogManager.h"
#include "TextFormat.h"
#include "Util.h"

#include <cstdarg>

namespace pelto {

void LocLog::Info(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = TextFormat::format(format, args);
    va_end(args);
    // The std::string argument selects the other overload, so the finished text is not parsed as a
    // format again.
    Info(text + "\r");
}

void LocLog::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = TextFormat::format(format, args);
    va_end(args);
    Error(text + "\r");
}

void LocLog::Info(const std::string& text)
{
    LogManager::getInstance()->writeLogToFile("INFO " + Util::getCurSysHourTime() + " ; " + text);
}

void LocLog::Error(const std::string& text)
{
    LogManager::getInstance()->writeLogToFile("ERROR " + Util::getCurSysHourTime() + " ; " + text);
}

} // namespace pelto
