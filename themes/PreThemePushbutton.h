#pragma once
#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QSize>

// The picture of a preview tile: the skin's preview in a rounded frame, white, green for the chosen skin and
// orange while the pointer is over it, when it also grows by 20 pixels around its centre.
class PreThemePushbutton : public QPushButton
{
    Q_OBJECT
public:
    explicit PreThemePushbutton(QWidget* parent = nullptr);

    void setBtnCheckedColor(bool chosen);
    void setPreThemeWidgetWH(int width, int height);
    void setPreThemeName(const QString& path);

    // The 4:3 box fitted into m_width x m_height, the size the button takes when it paints.
    QSize pictureBox() const;

    QString imagePath() const { return m_imagePath; }
    int boxWidth() const { return m_width; }
    int boxHeight() const { return m_height; }
    QColor borderColor() const { return m_color; }
    bool isHovered() const { return m_isHover; }
    bool isChosen() const { return m_isChecked; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_imagePath;
    QPixmap m_picture;
    bool m_pictureRead = false;
    int m_width = 0;
    int m_height = 0;
    QColor m_color = Qt::white;
    bool m_isHover = false;
    bool m_isChecked = false;
};
