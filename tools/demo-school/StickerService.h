#pragma once
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The school's face-sticker archives (made by tools/stickers/make-stickers) below /stickers/<name>.zip.
class StickerService
{
public:
    explicit StickerService(std::string folder = {}); // the source tree's stickers/ when empty

    static const std::vector<std::string>& names(); // "ears", "glasses", "crown"
    void registerOn(httplib::Server& server);

private:
    std::string m_folder;
};
