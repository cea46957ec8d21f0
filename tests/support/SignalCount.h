#pragma once
#include <QObject>

// Counts the emissions of one signal.
struct Count
{
    template <typename Sender, typename Signal> Count(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};
