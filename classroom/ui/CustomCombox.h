#pragma once
#include <QComboBox>

// Combo box of the device pages: a plain list that pops up frameless over the box and stays on its screen.
class CustomCombox : public QComboBox
{
    Q_OBJECT
public:
    explicit CustomCombox(QWidget* parent = nullptr);

    void showPopup() override;

    // Where the popup of a box at boxTopLeft (global) with the given sizes goes on a screen's available area.
    static QRect popupGeometry(const QRect& available, const QPoint& boxTopLeft, const QSize& boxSize, int popupHeight);
};
