// The fuzzer links the readers without the application library: local log lines go nowhere.
#include "ParseJson.h"

void ParseJson::localLog(const QString&) { }
