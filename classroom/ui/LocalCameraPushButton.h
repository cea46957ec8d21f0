#pragma once
#include <QPushButton>
#include <QSize>

class QLabel;

// A button of the camera overlay: an icon and a text side by side, centred, both of fixed sizes.
class LocalCameraPushButton : public QPushButton
{
    Q_OBJECT
public:
    LocalCameraPushButton(QWidget* parent, QSize iconSize, QSize textSize);

    // The icon is the image of that name under the overlay's image folder.
    void setImage(QString name);
    void setText(QString text);

    QLabel* iconLabel() const { return m_icon; }
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    QSize m_iconSize;
    QSize m_textSize;
};
