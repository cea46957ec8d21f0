#pragma once
#include "VPoint.h"

#include <QList>
#include <QWidget>

// The slide page. Least form until the real slide page arrives here: it keeps the strokes it is given.
class CustomPPTWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomPPTWidget(QWidget* parent = nullptr);

    void PaintOnPPT(bool flag, const QList<VPoint>& points);
    void setPPTWidgetWH(int w, int h) { m_size = QSize(w, h); }

    QSize pptSize() const { return m_size; }
    int strokeCount() const { return m_strokes; }

signals:
    void PPTLineToTeacher(QString PPTLine);

private:
    QSize m_size;
    int m_strokes = 0;
};
