/*
 * Each override has an empty body and no result, so a notification reaching this class changes
 * nothing; the override keyword turns a changed signature in the interface into a compile error
 * here instead of a separate method that would never be called through it.
 */
#pragma once
#include <browla/IInterfaceCallback.h>

// An application callback that does nothing; tests override the operations they watch.
class NullInterfaceCallback : public browla::IInterfaceCallback
{
public:
    void ReportQos(const char*, const char*) override { }
    void WriteLog(const char*) override { }
    void IgnoredCallback() override { }
    void SetOrvaleConfig(const char*, const char*) override { }
    void EnableQMLEffects(bool) override { }
    void SetSliceCheckConfig(browla::SliceCheckConfig, int) override { }
    void SaveNetCacheQoe(const char*) override { }
    void EnterWebClass(
        const char*, const char*, const char*, const char*, const char*, const char*, const char*) override
    { }
    void EnterNAClass(const char*, const char*, const char*, const char*, const char*, const char*) override { }
    void OpenNewTab(const char*) override { }
    void ExitClass() override { }
};
