#pragma once
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The school's skin service for the demo and the tests: the category list, pages of a category's skins,
// the items of one skin, the skin forced on a class, and the skin pictures (painted by tools/imagegen) below
// /skins/. Every skin route answers 401 without an "Authorization" header.
class SkinService
{
public:
    struct Settings
    {
        std::string imageFolder; // the folder of the pictures; the source tree's skins/ when empty
        int forcedThemeId = 0; // 0: no forced skin ("data" null)
    };

    struct Skin
    {
        int themeId;
        std::string cnName;
        std::string enName;
        bool images; // a full skin with pictures of its own; otherwise colours only
        std::vector<std::string> colors; // "0xRRGGBBAA" for the eight colour keys
    };

    struct Category
    {
        int categoryId;
        std::string name;
        std::string enName;
        std::vector<Skin> skins;
    };

    SkinService();
    explicit SkinService(Settings settings);

    // Settings from DEMO_FORCE_THEME (a skin id).
    static Settings settingsFromEnvironment();

    void registerOn(httplib::Server& server);

    const std::vector<Category>& categories() const { return m_categories; }
    const Skin* skin(int themeId) const;

    // Reply bodies; base is the address the pictures are served from ("http://127.0.0.1:<port>").
    std::string categoryListJson(const std::string& base) const;
    std::string pageJson(int categoryId, int page, int pageNum, const std::string& base) const;
    std::string itemsJson(int themeId, const std::string& base) const;
    std::string forceJson() const;

    static const std::vector<std::string>& imageKeys();
    static const std::vector<std::string>& colorKeys();

private:
    Settings m_settings;
    std::vector<Category> m_categories;
};
