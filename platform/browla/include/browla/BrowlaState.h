#pragma once
#include <string>

// Values handed to the framework before the engine starts (Browla_InitPelto, Browla_EnableAR, Browla_EnableGPU,
// Browla_CacheNetworkSonor). Safe to read from any thread.
namespace browla {

std::string companyName(); // empty until Browla_InitPelto
int peltoFlags();
bool ARenabled(); // true until told otherwise
bool GPUenabled(); // true until told otherwise
std::string networkSonorText();

} // namespace browla
