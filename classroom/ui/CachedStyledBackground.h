#pragma once
#include <QImage>
#include <QObject>

class QWidget;

// Paints a widget's style-sheet background (a translucent or rounded fill over the video) from a picture made
// once per size, style and state, instead of filling its shape again at every frame. The picture is the fill over
// nothing, laid over what lies under the widget: the same pixels as the fill itself. The widget's own paint
// follows as before.
class CachedStyledBackground : public QObject
{
    Q_OBJECT
public:
    // Owned by widget.
    static CachedStyledBackground* install(QWidget* widget);

    int renderCount() const { return m_renderCount; } // pictures made, for tests

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CachedStyledBackground(QWidget* widget);
    // Takes the background over from the widget's own background paint when the style gives it one.
    void takeOver();
    void paint();

    QWidget* m_widget;
    QImage m_picture;
    bool m_styled = false;
    bool m_stale = true;
    int m_renderCount = 0;
};
