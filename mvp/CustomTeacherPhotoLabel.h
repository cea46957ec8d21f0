#pragma once
#include <QLabel>
#include <QPixmap>

// The teacher's photo as a circle inside a translucent teal disc.
class CustomTeacherPhotoLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CustomTeacherPhotoLabel(QWidget* parent = nullptr);

    void setPhoto(const QPixmap& photo);
    const QPixmap& photo() const { return m_photo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_photo;
};
