/*
 * Holds the start-up values in process-wide variables: the Browla_ functions write them and the
 * browla getters read them, from whichever thread. A later write replaces the earlier one, and a
 * getter called before any write returns the initial value.
 */
#include "browla/BrowlaState.h"
#include "browla/BrowlaApi.h"

#include "TextBuffer.h"
#include "UpdateInstaller.h"

#include <atomic>
#include <mutex>

namespace {

// Guards the two texts; the number and the switches are atomics and are read without it.
std::mutex g_textLock;
std::string g_company;
std::string g_networkSonor;
std::atomic<int> g_flags { 0 };
std::atomic<bool> g_ar { true };
std::atomic<bool> g_gpu { true };

} // namespace

void Browla_InitPelto(const char* company, int flags)
{
    browla::UpdateInstaller::takeStartedChannel();
    std::lock_guard<std::mutex> lock(g_textLock);
    g_company = browla::textOf(company);
    g_flags = flags;
}

void Browla_EnableAR(bool enable)
{
    g_ar = enable;
}

void Browla_EnableGPU(bool enable)
{
    g_gpu = enable;
}

void Browla_CacheNetworkSonor(const char* text)
{
    std::lock_guard<std::mutex> lock(g_textLock);
    g_networkSonor = browla::textOf(text);
}

void Browla_UnInstallCrashPad()
{
    // No crash reporter is installed on this platform.
}

namespace browla {

std::string companyName()
{
    std::lock_guard<std::mutex> lock(g_textLock);
    // The copy is made while the lock is still held.
    return g_company;
}

int peltoFlags()
{
    return g_flags;
}

bool ARenabled()
{
    return g_ar;
}

bool GPUenabled()
{
    return g_gpu;
}

std::string networkSonorText()
{
    std::lock_guard<std::mutex> lock(g_textLock);
    return g_networkSonor;
}

} // namespace browla
