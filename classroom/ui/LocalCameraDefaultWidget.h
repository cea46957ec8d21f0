#pragma once
#include <QColor>
#include <QWidget>

class CustomStudentPhotoWidget;
class QLabel;

// The placeholder of a video area: a photo, a name and the online mark. Least form until the real placeholder
// arrives here.
class LocalCameraDefaultWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LocalCameraDefaultWidget(QWidget* parent = nullptr);

    void SetIsTeacher(bool teacher);
    bool isTeacher() const { return m_teacher; }
    void refreshOnlineStatus(bool online);
    bool isOnline() const { return m_online; }
    void setOnlineTextVisiable(bool visible);
    void setTeacherName(const QString& name);
    void setStudentPhoto(bool isMale);
    void setNameAndOnlineFontSize(float scale);

    CustomStudentPhotoWidget* photo() const { return m_photo; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* statusLabel() const { return m_status; }

    // Fill colour of the placeholder; the skin writes it.
    QColor m_fillColor = QColor(0, 0, 0, 51);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_teacher = false;
    bool m_online = false;
    CustomStudentPhotoWidget* m_photo;
    QLabel* m_name;
    QLabel* m_status;
};
