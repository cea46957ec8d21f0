/*
 * Makes a Downloader behind the interface and frees it again through the virtual destructor.
 */
#include "IDownloader.h"

#include "Downloader.h"

namespace pelto {

IDownloader* IDownloader::createDownloader()
{
    return new Downloader;
}

void IDownloader::releaseDownloader()
{
    delete this;
}

void IDownloader::releaseDownloader(IDownloader* downloader)
{
    delete downloader;
}

} // namespace pelto
