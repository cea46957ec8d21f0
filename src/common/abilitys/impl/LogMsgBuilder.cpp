/*
 * Joins pieces into one line: "a", 0 and "b" become a|0|b, with no leading bar.
 */
#include "LogMsgBuilder.h"

#include "util/RenderUtil.h"

LogMsgBuilder& LogMsgBuilder::append(const std::string& piece)
{
    if (!text_.empty())
        text_ += "|";
    text_ += piece;
    return *this;
}

void LogMsgBuilder::sc() const
{
    util::sc("tessik_event", text_);
}
