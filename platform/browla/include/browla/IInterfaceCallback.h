#pragma once

namespace browla {

// Settings of the silent device check before web classes.
struct SliceCheckConfig
{
    bool enable = false;
    int timeout = 10000; // overall time-out in milliseconds
};

// Application callback: the framework calls it from its own threads.
class IInterfaceCallback
{
public:
    virtual void ReportQos(const char* eventId, const char* message) = 0;
    virtual void WriteLog(const char* text) = 0;
    virtual void IgnoredCallback() = 0;
    virtual void SetOrvaleConfig(const char* key, const char* value) = 0;
    virtual void EnableQMLEffects(bool enable) = 0;
    virtual void SetSliceCheckConfig(SliceCheckConfig config, int deviceTimeout) = 0;
    virtual void SaveNetCacheQoe(const char* value) = 0;
    virtual void EnterWebClass(const char* url, const char* type, const char* classID, const char* studentID,
        const char* authorization, const char* parentId, const char* token)
        = 0;
    virtual void EnterNAClass(const char* type, const char* classID, const char* studentID, const char* authorization,
        const char* parentId, const char* token)
        = 0;
    virtual void OpenNewTab(const char* url) = 0;
    virtual void ExitClass() = 0;
    virtual ~IInterfaceCallback() = default;
};

// Registers the application callback; null removes it.
void SetCallback(IInterfaceCallback* callback);
// The registered callback, or null.
IInterfaceCallback* GetCallback();

} // namespace browla
