#pragma once
#include <QEvent>

#include <string>

// One video frame; the event owns its copy of the frame (a FrameBuffers buffer) and gives it back when destroyed,
// unless a taker nulled data.
class VideoDataCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10003);
    VideoDataCBEvent()
        : QEvent(EventType)
    { }
    ~VideoDataCBEvent() override;
    VideoDataCBEvent(const VideoDataCBEvent&) = delete;
    VideoDataCBEvent& operator=(const VideoDataCBEvent&) = delete;

    // Replaces the frame by a copy of bytes bytes of source; false (and no frame) when no buffer can be had.
    bool copyFrame(const char* source, unsigned bytes);

    std::string type;
    char* data = nullptr;
    unsigned size = 0; // bytes in data
    int width = 0;
    int height = 0;
};
