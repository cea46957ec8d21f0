#include "parlix/ParlixNumber.h"

#include <cmath>

bool ParlixNumber::integer(double d, long long low, long long high, long long& out)
{
    // Compared as doubles: low and high round to the nearest double, so the bounds are checked on the side that
    // still converts (a bound of 2^63 - 1 becomes 2^63, which must be excluded).
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(low) || d >= static_cast<double>(high) + 1.0)
        return false;
    const long long n = static_cast<long long>(d);
    if (n < low || n > high)
        return false;
    out = n;
    return true;
}
