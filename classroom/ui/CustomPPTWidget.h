#pragma once
#include "VPoint.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QWidget>

// The slide page: the current slide over the blackboard, the teacher's lines and the student's own strokes on a
// 640 x 480 canvas. Every finished stroke goes to the teacher as "x,y,x,y,...".
class CustomPPTWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCanvasWidth = 640;
    static constexpr int kCanvasHeight = 480;

    struct DrawnLine
    {
        QList<QPoint> points;
        bool received = false;
    };

    explicit CustomPPTWidget(QWidget* parent = nullptr);

    void setPPTWidgetWH(int w, int h);
    // The page to show; its picture is decoded again (also when the path is the same, the file may be new).
    void setPPTName(const QString& path);
    void clearLines();
    void PaintOnPPT(bool received, const QList<VPoint>& points);

    QString pptName() const { return m_pictureName; }
    QSize pptSize() const { return QSize(m_areaWidth, m_areaHeight); }
    const QList<DrawnLine>& lines() const { return m_lines; }
    const QPixmap& drawingLayer() const { return m_layer; }
    // The current page reads as no picture, does not decode or is above the pixel limit.
    bool slideFailed() const { return m_slideFailed; }
    // How many times a slide picture was decoded (tests).
    int slideDecodes() const { return m_slideDecodes; }
    // Where the slide picture at path lands in an area of the given size.
    static QRect pictureRect(const QString& path, int areaWidth, int areaHeight);
    static QRect pictureRect(const QSize& picture, int areaWidth, int areaHeight);

signals:
    void PPTLineToTeacher(QString PPTLine);
    // The page's picture cannot be shown; sent once per page, never from inside a paint.
    void signal_slideLoadFailed(QString PPTName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The canvas point under a mouse position; false when it lies on or beyond the left or top edge.
    bool canvasPoint(const QPoint& globalPos, QPoint& out) const;
    void record(const QPoint& point);
    // Decodes the page's picture for the slide rectangle when its size changed; false when it cannot be shown.
    bool prepareSlide(const QRect& slide);
    void slideFailedNow();

    QString m_pictureName;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    QPixmap m_blackboard; // scaled to the area
    QPixmap m_slide; // the page's picture scaled to its rectangle
    QSize m_slideFor; // that rectangle's size
    QSize m_slideSource; // the size its header names; invalid until looked at
    bool m_slideChecked = false;
    bool m_slideFailed = false;
    int m_slideDecodes = 0;
    QPixmap m_layer;
    QStringList m_pending;
    QList<DrawnLine> m_lines;
    QList<QPoint> m_stroke;
};
