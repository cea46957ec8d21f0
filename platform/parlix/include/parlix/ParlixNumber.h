#pragma once

// Numbers of the wire become integers only through here: a JSON number is a double, and a cast of one outside
// the target range is undefined.
class ParlixNumber
{
public:
    // True, with out set, when d is finite, integral and within [low, high]; otherwise false and out untouched.
    static bool integer(double d, long long low, long long high, long long& out);
};
