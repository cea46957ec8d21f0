#pragma once
#include <QColor>
#include <QWidget>

class CustomStudentPhotoWidget;
class QFrame;
class QLabel;

// Shown in a video area while there is no video: a round photo, and for the teacher the name and, while the
// teacher is away, an "offline" pill.
class LocalCameraDefaultWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LocalCameraDefaultWidget(QWidget* parent = nullptr);

    void setTeacherName(const QString& name);
    void refreshOnlineStatus(bool online);
    void setOnlineTextVisiable(bool visible);
    void setNameAndOnlineFontSize(float scale);
    void setStudentPhoto(bool boy);
    void SetIsTeacher(bool teacher);
    void adjustSubViewPos();

    bool isTeacher() const { return m_teacher; }
    bool isOnline() const { return m_online; }
    CustomStudentPhotoWidget* photo() const { return m_photo; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QFrame* statusFrame() const { return m_statusFrame; }
    QWidget* statusDot() const { return m_dot; }

    // Fill colour of the placeholder; the skin writes it.
    QColor m_fillColor = QColor(0, 0, 0, 51);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_teacher = false;
    bool m_online = false;
    QLabel* m_name;
    CustomStudentPhotoWidget* m_photo;
    QFrame* m_statusFrame;
    QWidget* m_dot;
    QLabel* m_statusLabel;
    int m_namePixelSize = 20;
};
