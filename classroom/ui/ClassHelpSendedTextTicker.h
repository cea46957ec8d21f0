#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMutex>
#include <QPixmap>
#include <QTimer>

// A one-line label that draws its own text (optionally with a halo) into an image and scrolls that image from
// right to left, its start following its end after a 20-pixel gap, when the text is wider than the label. A text
// that fits stays still at the left. The inherited QLabel text is never drawn.
class ClassHelpSendedTextTicker : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(uint speed READ speed WRITE setSpeed)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit ClassHelpSendedTextTicker(QWidget* parent = nullptr);
    ~ClassHelpSendedTextTicker() override;

    // The gap between the end of the text and its next repetition.
    static constexpr int Gap = 20;
    static constexpr int ScrollIntervalMs = 150;

    // Pixels from the image's left edge where the visible part starts.
    uint offset() const { return m_offset; }
    bool isScrolling() const { return m_timer.isActive(); }
    // The image as drawn; null while the text is empty.
    const QPixmap& textImage() const { return m_image; }

public slots:
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setSpeed(uint speed) { m_speed = speed; }
    uint speed() const { return m_speed; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    QFontMetrics fontMetrics() const { return QFontMetrics(m_font); }
    void setHaloColor(const QColor& color);
    QColor haloColor() const { return m_haloColor; }
    void setHaloSize(uint size);
    uint haloSize() const { return m_haloSize; }

    void refreshContentIfNeeded();
    void scrollOrStopIfNeeded();
    bool needScroll();
    void updateOffsetImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    QPixmap m_image;
    QMutex m_imageLock;
    QColor m_color = Qt::black;
    QColor m_backgroundColor = Qt::transparent;
    QFont m_font;
    QColor m_haloColor = QColor(0, 0, 0, 8);
    uint m_haloSize = 0;
    QTimer m_timer;
    uint m_offset = 0;
    uint m_speed = 10;
};
