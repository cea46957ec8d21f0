#pragma once

namespace arsticker {

// Receiver of the face engine's events; called on the engine's loop. No virtual destructor: the engine never
// owns it.
class IFaceCallback
{
public:
    virtual void OnFaceCallback(const char* event, int count, const char* data) = 0;

protected:
    ~IFaceCallback() = default;
};

} // namespace arsticker
