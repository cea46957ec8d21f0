#pragma once
#include <QDateTime>
#include <QPixmap>
#include <QWidget>

// The slide area's page while the student presents a project: the picture scaled to fit the slide area,
// centred on a blackboard.
class ProjectDemoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDemoWidget(QWidget* parent = nullptr);

    // The slide area's size; no repaint.
    void setPPTWidgetWH(int w, int h);
    // The picture's file path; no repaint (the owner repaints).
    void setPPTName(QString path);

    QSize pptSize() const { return QSize(m_width, m_height); }
    QString pptName() const { return m_path; }

    // Where a picture of the given size is drawn in an area of the given size (4:3 and unknown sizes fill it).
    static QRect targetRect(const QSize& picture, int areaWidth, int areaHeight);
    // Times the picture was decoded (tests).
    int pictureDecodes() const { return m_pictureDecodes; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Decodes the picture once for its file and the area's size; null when it is no picture within the limits.
    void preparePicture();

    int m_width = 0;
    int m_height = 0;
    QString m_path;
    QPixmap m_blackboard;
    // The picture decoded at the size it is drawn, kept while its file and the area stay unchanged.
    QPixmap m_picture;
    QRect m_pictureRect;
    QString m_picturePath;
    QDateTime m_pictureStamp;
    qint64 m_pictureBytes = -1;
    QSize m_pictureArea;
    int m_pictureDecodes = 0;
};
