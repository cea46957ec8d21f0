#pragma once

// Images of the browser views' error pages, kept in the static library's users.
struct BrowserPageResources
{
    static void init();
};
