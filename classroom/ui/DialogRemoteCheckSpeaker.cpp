#include "DialogRemoteCheckSpeaker.h"

DialogRemoteCheckSpeaker::DialogRemoteCheckSpeaker(QWidget* parent)
    : CDialogBase(parent)
{ }
