#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

// A frameless translucent widget that fills itself with one colour at an opacity; the main window's dimming
// masks are made of it. The opacity property is what an animation drives.
class AlphaLayoutMaskWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit AlphaLayoutMaskWidget(QWidget* parent = nullptr);
    ~AlphaLayoutMaskWidget() override;

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    // While on, what lies under the mask is drawn once into a picture and each opacity step paints only the mask:
    // nothing under it repaints. Opaque widgets under it (a playing video) stay live under a translucent piece;
    // a widget under it shown, hidden, moved or restyled brings a new picture.
    void setStillBackground(bool still);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePicture();
    void pictureLater();
    bool underLiveWidget(const QWidget* widget) const;

    QColor m_backgroundColor = Qt::transparent;
    double m_opacity = 1.0;
    bool m_still = false;
    bool m_taking = false;
    bool m_pictureDue = false;
    QImage m_picture;
    QList<QPointer<QWidget>> m_live;
    QRegion m_liveRegion; // the parent's coordinates
    QPointer<AlphaLayoutMaskWidget> m_livePiece;
};
