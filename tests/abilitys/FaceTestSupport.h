#pragma once
// What the face tests share: synthetic camera pictures, application folders around the face library, the
// engine's events and its analytics (the debug configuration writes every report to the console).
#include "EventLoop.h"
#include "I420Picture.h"
#include "TempHome.h"
#include "arsticker/FaceEngineImpl.h"
#include "arsticker/IFaceCallback.h"
#include "face/SyntheticFaces.h"
#include "util/Config.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace facetest {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrameBytes = kWidth * kHeight * 3 / 2;

inline std::vector<unsigned char> picture(int faces, int gesture = 0, unsigned frame = 0)
{
    std::vector<unsigned char> pic(kFrameBytes);
    face::drawScene(pic.data(), kWidth, kHeight, face::layoutScene(kWidth, kHeight, faces, gesture, frame));
    return pic;
}

// A home, and a configuration with debug on, once per process (the analytics kit starts once).
inline const fs::path& processFolder()
{
    static const fs::path folder = [] {
        static TempHome* home = new TempHome();
        const fs::path dir = home->path().toStdString();
        std::ofstream(dir / "config.json") << R"({"version": "3.1.0", "debug": true})";
        return dir;
    }();
    ::setenv("LUMO_RESOURCES_DIR", folder.c_str(), 1);
    util::reloadConfig();
    return folder;
}

// An application folder of its own: Contents/Frameworks/<helper>.app, the library (a link to `library`, or none)
// and the two model files (ours, or the texts given).
inline fs::path makeBundle(const fs::path& root, const std::string& library, const std::string& actionModel = {},
    const std::string& videoModel = {})
{
    const fs::path contents = root / "Contents";
    const fs::path helper = contents / "Frameworks" / "LumoVenxo Helper.app";
    fs::create_directories(helper);
    if (!library.empty()) {
        const fs::path lib = contents / "Frameworks/sensetime.framework/Versions/A/sensetime";
        fs::create_directories(lib.parent_path());
        fs::create_symlink(library, lib);
    }
    const fs::path models = contents / "Resources/face";
    fs::create_directories(models);
    const fs::path shipped = fs::path(LUMO_HELPER_APP) / "../../Resources/face";
    if (actionModel.empty())
        fs::copy_file(shipped / "M_SenseME_Action_5.4.0.model", models / "M_SenseME_Action_5.4.0.model");
    else
        std::ofstream(models / "M_SenseME_Action_5.4.0.model") << actionModel;
    if (videoModel.empty())
        fs::copy_file(shipped / "M_SenseME_Face_Video_5.3.3.model", models / "M_SenseME_Face_Video_5.3.3.model");
    else
        std::ofstream(models / "M_SenseME_Face_Video_5.3.3.model") << videoModel;
    return helper;
}

// A second engine of the face library itself, with the shipped models: what the library makes of a picture.
inline arsticker::IFaceEngine* libraryEngine()
{
    void* library = ::dlopen(LUMO_FACE_LIBRARY, RTLD_NOW);
    auto factory
        = library ? reinterpret_cast<arsticker::CreateStEngineFn>(::dlsym(library, "createStEngine")) : nullptr;
    if (!factory)
        return nullptr;
    arsticker::IFaceEngine* engine = factory();
    const std::string models = std::string(LUMO_HELPER_APP) + "/../../Resources/face/";
    const std::string settings = "{\"action\": \"" + models + "M_SenseME_Action_5.4.0.model\", \"face_video\": \""
        + models + "M_SenseME_Face_Video_5.3.3.model\"}";
    engine->init(settings.c_str());
    return engine;
}

struct Event
{
    std::string name;
    int count;
    std::string data;
    std::string thread;
};

inline bool operator==(const Event& a, const Event& b)
{
    return a.name == b.name && a.count == b.count && a.data == b.data;
}

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.name << " " << e.count << " \"" << e.data << "\"";
}

class EventRecorder : public arsticker::IFaceCallback
{
public:
    void OnFaceCallback(const char* event, int count, const char* data) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({ event, count, data, pelto::EventLoop::currentThreadName() });
        }
        changed_.notify_all();
    }
    // Waits until an event of this name arrived (5 s at most); the first of them, or an empty event.
    Event waitFor(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Event found { "", 0, "", "" };
        changed_.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const Event& e : events_) {
                if (e.name == name) {
                    found = e;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::vector<Event> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Event> all;
        all.swap(events_);
        return all;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

inline int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace facetest
