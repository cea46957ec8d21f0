#include "DialogStartEffects.h"

DialogStartEffects::DialogStartEffects(QWidget* parent, QWidget* starRoot, int starIndex)
    : CDialogBase(parent)
    , m_starRoot(starRoot)
    , m_starIndex(starIndex)
{ }
