/*
 * Hands every caller the same state object, built on first use.
 */
#include "OrvaleWrapperState.h"

OrvaleWrapperState& OrvaleWrapperState::get()
{
    static OrvaleWrapperState state;
    return state;
}
