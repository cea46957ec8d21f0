#pragma once

// One point of a drawn stroke, in the slide view's coordinates.
struct VPoint
{
    int x = 0;
    int y = 0;
};

inline bool operator==(const VPoint& a, const VPoint& b)
{
    return a.x == b.x && a.y == b.y;
}
