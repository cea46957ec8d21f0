#pragma once
#include <QEvent>

// The signalling link was lost: the framework tries again by itself (closed false), or its tries are used up and
// the session has ended (closed true).
class SignalLinkEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9030);
    explicit SignalLinkEvent(bool closedForGood)
        : QEvent(EventType)
        , closed(closedForGood)
    { }

    bool closed = false;
};
