#pragma once
#include <QPushButton>

// The emergency entry's push button: a grey background while hovered or held, flat when the mouse leaves.
class CustomMvpPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomMvpPushButton(QWidget* parent = nullptr);

    static const char* pressedStyle();
    static const char* releasedStyle();
    static const char* leftStyle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
