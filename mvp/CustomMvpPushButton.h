#pragma once
#include <QPushButton>

// The emergency entry's push button: a grey pressed look while held.
class CustomMvpPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomMvpPushButton(QWidget* parent = nullptr);

    static const char* pressedStyle();
    static const char* releasedStyle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
