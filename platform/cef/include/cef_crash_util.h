#pragma once

#include "include/cef_base.h"

// Keeps a key for crash reports of this process; the keys are written to "<log file>.crashkeys" (one "key=value"
// line each) when the process has a log file ("--log-file"). An empty value removes the key.
void CefSetCrashKeyValue(const CefString& key, const CefString& value);
