#pragma once
#include <QPushButton>

// The chat panel's send button: its icon lights while the mouse button is down.
class CustomSendMessageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomSendMessageButton(QWidget* parent = nullptr);

    // Sets one of the two send icons, loaded from its file at its natural size.
    void setSendIcon(const char* resource);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
