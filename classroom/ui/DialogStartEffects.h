#pragma once
#include "CDialogBase.h"

// The star reward animation over the star row. Least form until the real dialog arrives here.
class DialogStartEffects : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogStartEffects(QWidget* parent, QWidget* starRoot, int starIndex);

    QWidget* starRoot() const { return m_starRoot; }
    int starIndex() const { return m_starIndex; }

signals:
    void signal_animationFinished();

private:
    QWidget* m_starRoot;
    int m_starIndex;
};
