/*
 * Builds a small catalogue of skins in memory and answers for it over HTTP with JSON bodies and
 * PNG files. The constructor fills the categories once and the other methods only read them, so
 * request handlers share them without a lock. registerOn ties each route to one of the Json
 * methods, which build a cJSON tree, put picture addresses below the host the request named, and
 * print it. The client can then fetch those addresses from the /skins/ route, which reads files
 * below the image folder.
 */
#include "SkinService.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef DEMO_SCHOOL_SKINS_DIR
// Without a definition from the build the folder is relative, so it depends on the directory the
// program is started in.
#define DEMO_SCHOOL_SKINS_DIR "skins"
#endif

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Root stays with the caller; only the printed text is freed here, after it was copied into body.
// When printing fails the reply is still a valid JSON object, "{}".
std::string print(const JsonPtr& root)
{
    char* text = cJSON_PrintUnformatted(root.get());
    std::string body = text ? text : "{}";
    cJSON_free(text);
    return body;
}

// The picture file of each image key inside a full skin's folder.
const char* const kImageFiles[] = { "bg", "back", "back_hover", "help", "flush", "theme", "chat_empty", "teacher_empty",
    "student_empty_f", "student_empty_m", "teacher_video_empty_f" };

// Pads to eight digits, so a colour with a zero red part keeps its leading zeros. The result takes
// ten characters and a terminator, which fit in the 16 bytes.
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Eight colours from one base colour (0xRRGGBB): text, toolbar, its border, empty seat, chat, chat border,
// settings, student text; alpha last.
std::vector<std::string> colorsFrom(unsigned rgb, unsigned dark, unsigned light)
{
    // Shifting by 8 frees the low byte for alpha, so the arguments must not exceed 0xFFFFFF. For
    // Sunny the text becomes "0x7A2E00FF", the chat "0xFFF1D6E6" and the settings "0xFF9F43CC".
    // The order must stay that of colorKeys, because itemsJson pairs the two lists by index.
    return { hex(dark << 8 | 0xFF), hex(rgb << 8 | 0xFF), hex(dark << 8 | 0xFF), hex(light << 8 | 0xFF),
        hex(light << 8 | 0xE6), hex(rgb << 8 | 0xFF), hex(rgb << 8 | 0xCC), hex(dark << 8 | 0xFF) };
}

// Has two capture groups, the class and the student, so the first group of a path appended to it
// is matches[3].
const std::string kPrefix = "/rest/classroomgw/api/noncore/class/([^/]+)/student/([^/]+)/";

} // namespace

const std::vector<std::string>& SkinService::imageKeys()
{
    // Same order and length as kImageFiles: itemsJson uses one index for both, so a key added here
    // needs its file name at the same place there.
    static const std::vector<std::string> keys { "BgImage", "backBtnNormal", "backBtnHover", "helpBtnNormal",
        "flushBtnNormal", "themeBtnNormal", "cbEmptyImages", "dVEmptyImage", "sVEmptyImageF", "sVEmptyImageM",
        "tVEmptyImageF" };
    return keys;
}

const std::vector<std::string>& SkinService::colorKeys()
{
    static const std::vector<std::string> keys { "lessonNameTextColor", "toolRightBgColor", "toolRightBorderColor",
        "EmptyBgColor", "chatBgColor", "chatOutBorderColor", "settingColor", "sVTextColor" };
    return keys;
}

SkinService::SkinService()
    : SkinService(Settings())
{ }

SkinService::SkinService(Settings settings)
    : m_settings(std::move(settings))
{
    // Done before any route can use the folder, so the picture handler does not have to check for
    // an empty one.
    if (m_settings.imageFolder.empty())
        m_settings.imageFolder = DEMO_SCHOOL_SKINS_DIR;
    // The ids and looks match the pictures of tools/imagegen/SkinImagePainter.cpp.
    Category classic { 7, "经典", "Classic", {} };
    // No pictures and no colours: itemsJson answers an empty list for this skin.
    classic.skins.push_back({ 2000, "默认", "Default", false, {} });
    classic.skins.push_back({ 2001, "暖阳", "Sunny", true, colorsFrom(0xFF9F43, 0x7A2E00, 0xFFF1D6) });
    classic.skins.push_back({ 2002, "薄荷", "Mint", false, colorsFrom(0x1B9C85, 0x0B4F43, 0xE3F8F1) });
    Category nature { 8, "自然", "Nature", {} };
    nature.skins.push_back({ 2101, "森林", "Forest", true, colorsFrom(0x2D6A4F, 0x1B4332, 0xE9F5E1) });
    const char* const hues[] = { "青草", "湖水", "天空", "海洋", "薰衣草", "紫藤", "玫瑰", "珊瑚", "麦田", "柠檬" };
    // The bound must match the number of hues. The ids run from 2102 to 2111 and the English names
    // from "Nature 2" to "Nature 11", as Forest is the first skin of the category.
    for (int i = 0; i < 10; ++i) {
        // Each step adds a fixed amount to the base colour, for example 0x4080C0 for i = 0 and
        // 0x4A94C8 for i = 1.
        const unsigned mid = 0x4080C0u + 0x0A1408u * unsigned(i);
        nature.skins.push_back({ 2102 + i, hues[i], "Nature " + std::to_string(i + 2), false,
            colorsFrom(mid & 0xFFFFFF, 0x202840, 0xF4F7FB) });
    }
    Category space { 9, "太空", "Space", {} };
    space.skins.push_back({ 2201, "星空", "Stars", true, colorsFrom(0x2B2D6E, 0xFFD166, 0x1A1B45) });
    space.skins.push_back({ 2202, "晚霞", "Sunset", false, colorsFrom(0x8E6CCF, 0x3B2070, 0xF7E6F0) });
    m_categories = { classic, nature, space };
}

SkinService::Settings SkinService::settingsFromEnvironment()
{
    Settings settings;
    // An unset variable leaves the id at 0, and atoi gives 0 for text that does not start with a
    // number, so both mean no forced skin.
    if (const char* forced = std::getenv("DEMO_FORCE_THEME"))
        settings.forcedThemeId = std::atoi(forced);
    return settings;
}

// Returns a pointer into m_categories, so it is valid only as long as this service lives; null for
// an unknown id.
const SkinService::Skin* SkinService::skin(int themeId) const
{
    for (const Category& category : m_categories) {
        for (const Skin& s : category.skins) {
            if (s.themeId == themeId)
                return &s;
        }
    }
    return nullptr;
}

std::string SkinService::categoryListJson(const std::string& base) const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddArrayToObject(root.get(), "data");
    for (const Category& category : m_categories) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddNumberToObject(o, "categoryId", category.categoryId);
        cJSON_AddStringToObject(o, "name", category.name.c_str());
        cJSON_AddStringToObject(o, "enName", category.enName.c_str());
        const std::string img = base + "/skins/category/" + std::to_string(category.categoryId) + ".png";
        cJSON_AddStringToObject(o, "imgUrl", img.c_str());
        // The array takes ownership of o, and root owns the array, so freeing root frees the whole
        // tree.
        cJSON_AddItemToArray(data, o);
    }
    return print(root);
}

// Pages count from 1. With the 11 skins of category 8 and 8 per page there are (11 + 7) / 8 = 2
// pages; a request for page 5 is moved to page 2, which holds the indexes 8 to 10, the ids 2109 to
// 2111.
std::string SkinService::pageJson(int categoryId, int page, int pageNum, const std::string& base) const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    cJSON* themes = cJSON_AddArrayToObject(data, "themes");
    const Category* found = nullptr;
    for (const Category& category : m_categories) {
        if (category.categoryId == categoryId)
            found = &category;
    }
    // A zero or negative size falls back to 8, which also keeps the division below from dividing
    // by zero.
    const int perPage = pageNum > 0 ? pageNum : 8;
    const int total = found ? int(found->skins.size()) : 0;
    const int totalPage = total == 0 ? 0 : (total + perPage - 1) / perPage;
    // An unknown category has no last page to clamp to, so a page of 1 or more is reported back as
    // it came, with an empty list and totalPage 0.
    const int current = page < 1 ? 1 : (page > totalPage && totalPage > 0 ? totalPage : page);
    // Testing found first keeps the body from using a null category.
    for (int i = (current - 1) * perPage; found && i < total && i < current * perPage; ++i) {
        const Skin& s = found->skins[size_t(i)];
        cJSON* o = cJSON_CreateObject();
        cJSON_AddNumberToObject(o, "themeId", s.themeId);
        cJSON_AddNumberToObject(o, "applyType", 0);
        // Marks the ids that leave 1 when divided by 5: 2001, 2101, 2106, 2111 and 2201.
        cJSON_AddNumberToObject(o, "isNew", s.themeId % 5 == 1 ? 1 : 0);
        cJSON_AddStringToObject(o, "cnName", s.cnName.c_str());
        cJSON_AddStringToObject(o, "enName", s.enName.c_str());
        const std::string img = base + "/skins/preview/" + std::to_string(s.themeId) + ".png";
        cJSON_AddStringToObject(o, "preImage", img.c_str());
        cJSON_AddItemToArray(themes, o);
    }
    cJSON_AddNumberToObject(data, "totalPage", totalPage);
    cJSON_AddNumberToObject(data, "curPage", current);
    return print(root);
}

std::string SkinService::itemsJson(int themeId, const std::string& base) const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddArrayToObject(root.get(), "data");
    const Skin* s = skin(themeId);
    // An unknown skin is not an error for the client: it gets code 0 and an empty list.
    if (!s)
        return print(root);
    auto add = [data](const char* type, const std::string& key, const std::string& value) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddStringToObject(o, "type", type);
        cJSON_AddStringToObject(o, "skey", key.c_str());
        cJSON_AddStringToObject(o, "value", value.c_str());
        cJSON_AddItemToArray(data, o);
    };
    if (s->images) {
        // For skin 2001 and index 2 this pairs "backBtnHover" with base +
        // "/skins/2001/back_hover.png".
        for (size_t i = 0; i < imageKeys().size(); ++i)
            add("img", imageKeys()[i], base + "/skins/" + std::to_string(themeId) + "/" + kImageFiles[i] + ".png");
    }
    // Stops at the shorter list, so a skin without colours adds nothing.
    for (size_t i = 0; i < s->colors.size() && i < colorKeys().size(); ++i)
        add("color", colorKeys()[i], s->colors[i]);
    return print(root);
}

std::string SkinService::forceJson() const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    // The id is passed on without looking it up in the catalogue; negative values count as none.
    if (m_settings.forcedThemeId > 0) {
        cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
        cJSON_AddNumberToObject(data, "themeId", m_settings.forcedThemeId);
    } else {
        cJSON_AddNullToObject(root.get(), "data");
    }
    return print(root);
}

// The handlers keep this, so the service must outlive the server's use of them. The route helper
// holds the server by reference but is used only during this call, while each handler keeps its
// own copy of reply.
void SkinService::registerOn(httplib::Server& server)
{
    // Every skin route: 401 without authorization, else the body that reply builds.
    auto route = [&server](const std::string& path, std::function<std::string(const httplib::Request&)> reply) {
        server.Get(kPrefix + path, [reply](const httplib::Request& req, httplib::Response& res) {
            // An absent header reads as an empty string, so both cases end here, before reply
            // runs.
            if (req.get_header_value("Authorization").empty()) {
                res.status = 401;
                res.set_content(R"({"code":401,"msg":"no authorization"})", "application/json");
                return;
            }
            res.set_content(reply(req), "application/json");
        });
    };
    // Taking the host from the request makes the picture addresses lead back to the address the
    // client itself used.
    auto base = [](const httplib::Request& req) { return "http://" + req.get_header_value("Host"); };
    route("pcapp/theme/category", [this, base](const httplib::Request& req) { return categoryListJson(base(req)); });
    route(R"(category/(\d+)/pcapp/theme/v2)", [this, base](const httplib::Request& req) {
        // Text that is not a number becomes 0, which pageJson then turns into page 1, and into 8
        // per page for pageNum.
        const int page = req.has_param("page") ? std::atoi(req.get_param_value("page").c_str()) : 1;
        const int pageNum = req.has_param("pageNum") ? std::atoi(req.get_param_value("pageNum").c_str()) : 8;
        return pageJson(std::atoi(req.matches[3].str().c_str()), page, pageNum, base(req));
    });
    route(R"(theme/v2/(\d+)/pcapp)", [this, base](const httplib::Request& req) {
        return itemsJson(std::atoi(req.matches[3].str().c_str()), base(req));
    });
    route("pcapp/theme/force", [this](const httplib::Request&) { return forceJson(); });

    // The pictures: a fixed set of folders and names, so no request reaches outside the folder.
    server.Get(R"(/skins/(category|preview|\d+)/([a-z_0-9]+)\.png)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const std::string path
                = m_settings.imageFolder + "/" + req.matches[1].str() + "/" + req.matches[2].str() + ".png";
            // Binary mode keeps the PNG bytes unchanged on platforms that translate line ends.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                res.status = 404;
                return;
            }
            std::ostringstream bytes;
            bytes << in.rdbuf();
            res.set_content(bytes.str(), "image/png");
        });
}
