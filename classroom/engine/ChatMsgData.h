#pragma once
#include <QString>

// One chat line: the sender's role and the text.
struct ChatMsgData
{
    int role = 0;
    QString msg;
};
