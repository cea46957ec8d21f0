#pragma once
#include "CDialogBase.h"

// The teacher's speaker check: can the student hear the test sound? Least form until the real dialog arrives here.
class DialogRemoteCheckSpeaker : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogRemoteCheckSpeaker(QWidget* parent);

signals:
    void signal_clickedBtnOk();
    void signal_clickedBtnCancel();
};
