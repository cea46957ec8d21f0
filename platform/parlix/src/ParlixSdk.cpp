#include "ParlixClient.h"

namespace parlix_sdk {

SDKInterface* createSDK()
{
    return new ParlixClient();
}

void destroySDK(SDKInterface* sdk)
{
    delete static_cast<ParlixClient*>(sdk);
}

} // namespace parlix_sdk
