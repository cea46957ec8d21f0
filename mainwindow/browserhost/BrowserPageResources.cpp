/*
 * Registers the browser_pages resource once, even with calls from several threads.
 */
#include "BrowserPageResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this global function.
static void initBrowserPages()
{
    Q_INIT_RESOURCE(browser_pages);
}

void BrowserPageResources::init()
{
    static std::once_flag once;
    std::call_once(once, initBrowserPages);
}
