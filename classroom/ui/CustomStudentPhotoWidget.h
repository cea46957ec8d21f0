#pragma once
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture cut to the largest circle centred in the widget (chat senders, the camera placeholder).
class CustomStudentPhotoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomStudentPhotoWidget(QWidget* parent = nullptr);

    // Stores the picture's path; the owner repaints.
    void setPhotoName(QString path);
    QString photoName() const { return m_photoName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_photoName;
    QPixmap m_picture;
    bool m_pictureRead = false;
};
