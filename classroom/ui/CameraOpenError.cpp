#include "CameraOpenError.h"

CameraOpenError::CameraOpenError(QWidget* parent)
    : CDialogBase(parent)
{ }
