/*
 * Declares the overrides that pass the framework's calls on to logging, settings, global flags and
 * the main window. Since they run on foreign threads, an override must not touch widgets directly,
 * and it must copy any text it needs after returning.
 */
#pragma once
#include <browla/IInterfaceCallback.h>

// The application callback the framework calls from its own threads. It holds no state.
class CInterfaceCallbackImpl : public browla::IInterfaceCallback
{
public:
    void ReportQos(const char* eventId, const char* message) override;
    void WriteLog(const char* text) override;
    // Accepted and dropped.
    void IgnoredCallback() override;
    void SetOrvaleConfig(const char* key, const char* value) override;
    // Works in one direction: false switches the effects off, true never switches them back on.
    void EnableQMLEffects(bool enable) override;
    void SetSliceCheckConfig(browla::SliceCheckConfig config, int deviceTimeout) override;
    void SaveNetCacheQoe(const char* value) override;
    void EnterWebClass(const char* url, const char* type, const char* classID, const char* studentID,
        const char* authorization, const char* parentId, const char* token) override;
    void EnterNAClass(const char* type, const char* classID, const char* studentID, const char* authorization,
        const char* parentId, const char* token) override;
    void OpenNewTab(const char* url) override;
    void ExitClass() override;
};
