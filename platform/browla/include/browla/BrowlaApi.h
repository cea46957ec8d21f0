#pragma once
// Browser-embedding framework: life cycle, environment queries, analytics, class switching.
// Texts cross as NUL-terminated UTF-8; a null text pointer reads as an empty text.

// Initialises the framework's base library; the company names the shared folders.
void Browla_InitPelto(const char* company, int flags);

// Switches handed over before the engine starts.
void Browla_EnableAR(bool enable);
void Browla_EnableGPU(bool enable);
void Browla_CacheNetworkSonor(const char* text);

// Crash reporter removal before a forced exit.
void Browla_UnInstallCrashPad();

// Environment queries: fill buf (size bytes, always NUL-terminated, cut when too long).
void Browla_GetOS(char* buf, int size);
void Browla_GetSysVersion(char* buf, int size);
void Browla_GetAppVersion(char* buf, int size);
void Browla_GetBrowserUA(char* buf, int size);
void Browla_GetMachineID(char* buf, int size);
void Browla_GetCachePath(char* buf, int size);
void Browla_GetDBYDomain(char* buf, int size);
// True when a start page is configured and buf was filled.
bool Browla_GetBrowserDefaulURL(char* buf, int size);
// True when url has a query part and buf was filled with it (without the '?').
bool Browla_GetUrlQuery(const char* url, char* buf, int size);
// 1 when the emergency class entry may poll.
int Browla_EnableMVP();

// Analytics: one event with a message, or one event made of key/value fields.
void Browla_SC(const char* event, const char* message);
void Browla_SC_KeyValues(const char** keys, const char** values, int count);

// Hand a class over to the web classroom, or to another line.
void Browla_SwitchClassToFlash(const char* text);
int Browla_SwitchClassToNewLine(const char* classId, const char* studentId, const char* parentId, const char* token,
    const char* authorization, int line);
