#pragma once

#include <cassert>

// Debug checks of the engine layer: active in debug builds only.
#ifndef DCHECK
#define DCHECK(condition) assert(condition)
#endif
#ifndef NOTREACHED
#define NOTREACHED() assert(false)
#endif
