#pragma once

#include <string>

// A "|"-separated analytics text of the SDK's callbacks, sent as "tessik_event".
class LogMsgBuilder
{
public:
    LogMsgBuilder& append(const std::string& piece);
    LogMsgBuilder& append(int number) { return append(std::to_string(number)); }
    const std::string& text() const { return text_; }
    void sc() const;

private:
    std::string text_;
};
