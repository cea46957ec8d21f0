/*
 * Serves the sticker archives as zip files from one folder, given to the constructor or set by the
 * build.
 */
#include "StickerService.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

StickerService::StickerService(std::string folder)
    : m_folder(folder.empty() ? std::string(DEMO_SCHOOL_STICKERS_DIR) : std::move(folder))
{ }

const std::vector<std::string>& StickerService::names()
{
    // Must agree with the names in the route's pattern below; a name added only here would get no
    // route.
    static const std::vector<std::string> list { "ears", "glasses", "crown" };
    return list;
}

void StickerService::registerOn(httplib::Server& server)
{
    // A fixed set of names, so no request reaches outside the folder.
    server.Get(R"(/stickers/(ears|glasses|crown)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
        std::ifstream in(m_folder + "/" + req.matches[1].str() + ".zip", std::ios::binary);
        // A missing archive gives a plain 404 with no body set here.
        if (!in) {
            res.status = 404;
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), "application/zip");
    });
}
