#pragma once
#include <QPixmap>
#include <QWidget>

// One star of the star effect's copied row: its image drawn turned about its centre and faded from half
// opacity (level 0) to full opacity (level 1). The image fills the widget's width and its height less 10.
class RotateWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int rotationZ READ rotationZ WRITE setRotationZ)
public:
    explicit RotateWidget(QWidget* parent = nullptr);

    int rotationZ() const { return m_rotation; }
    void setRotationZ(int degrees);
    const QPixmap& image() const { return m_image; }
    void setImage(const QPixmap& image);
    double recurvetionOpacity() const { return m_level; }
    void setRecurvetionOpacity(double level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rotation = 0;
    QPixmap m_image;
    double m_level = 0;
};
