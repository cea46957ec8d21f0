#pragma once
#include "CDialogBase.h"

// The notice that the camera or the microphone could not be opened. Least form until the real dialog arrives here.
class CameraOpenError : public CDialogBase
{
    Q_OBJECT
public:
    explicit CameraOpenError(QWidget* parent);

    void setMicText() { m_text = Mic; }
    void setCameraText() { m_text = Camera; }
    void setMicAndCameraText() { m_text = Both; }

    enum Text { None, Mic, Camera, Both };
    Text shownText() const { return m_text; }

signals:
    void signal_setting(bool isCamError, bool isMicError);

private:
    Text m_text = None;
};
