#pragma once
#include "FaceScenario.h"
#include "Sticker.h"
#include "face/FaceApi.h"

#include <mutex>

namespace face {

// Our face library's engine: checks the model files, keeps one sticker and the settings, and per frame finds the
// synthetic faces and hand sign, brightens the picture when beauty is on and draws the sticker at every face.
class StEngine final : public arsticker::IFaceEngine
{
public:
    int init(const char* settings) override;
    int setStikerPath(const char* path) override;
    int changeSettings(const char* json) override;
    int handleImage(int width, int height, unsigned char* in, int inSize, unsigned char* out, int outSize,
        arsticker::detect_info& info) override;
    int release() override;

private:
    void setBeauty(int whiten);

    std::mutex mutex_;
    FaceScenario scenario_;
    bool inited_ = false;
    bool gestures_ = false;
    bool beautyOn_ = false;
    unsigned char brighten_[256] = {};
    Sticker sticker_;
    unsigned long long frames_ = 0;
};

} // namespace face
