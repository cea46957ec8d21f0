#pragma once
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class CGroupPushButton;
class QAction;
class QBoxLayout;
class QPaintEvent;
class QPixmap;
class QTimer;
class QWidget;
class QWindow;

// Makes a top-level widget a window without the system's title bar: own caption buttons, own background,
// dragging by the caption and resizing at the edges. Attached to the widget (its Qt parent), not a base class.
class WindowHandler : public QObject
{
    Q_OBJECT
public:
    enum AttachWindowType { AttachMainWindow = 1, AttachPopWindow = 2, AttachNone = 3 };

    // Frameless flags (bits of setWindowFramelessFlags' first argument).
    enum FramelessFlag : unsigned int { AddSpacingForButtons = 1, Resizable = 8 };

    // Hit regions; the edge values combine as bits.
    enum HitRegion : int {
        HitNone = 0,
        HitClient = 1,
        HitCaption = 2,
        HitLeft = 16,
        HitRight = 32,
        HitTop = 64,
        HitBottom = 128,
        HitTopLeft = HitTop | HitLeft,
        HitTopRight = HitTop | HitRight,
        HitBottomLeft = HitBottom | HitLeft,
        HitBottomRight = HitBottom | HitRight
    };

    // Band width of the resize edges, in pixels from the frame edge.
    static constexpr int EdgeBand = 7;

    WindowHandler(QWidget* window, QBoxLayout* rootLayout, QBoxLayout* captionLayout, QBoxLayout* buttonsLayout,
        QBoxLayout* extraLayout, bool unused);
    WindowHandler(QWidget* window, QBoxLayout* rootLayout, AttachWindowType type);
    ~WindowHandler() override;

    void setWindowFramelessFlags(unsigned int flags, bool hideNativeTitleBar);

    void paintBackgroudStyleAsNormal(QPaintEvent* event);
    void paintBackgroudStyleAsOpaque(QPaintEvent* event);
    void paintBackgroudStyleAsMainWindow(QPaintEvent* event);
    void paintBackgroudStyleAsPopWindow(QPaintEvent* event);

    bool nativeEvent(const QByteArray& eventType, void* message, long* result);
    void centerWindow();

    // Hit test at the current pointer position; hitTestAt takes a global position.
    void hitTest(bool store, bool applyCursor);
    void hitTestAt(const QPoint& globalPos, bool store, bool applyCursor);
    int hitRegion() const { return m_hitRegion; }
    int captionHeight() const;

    CGroupPushButton* closeBtn() const;
    CGroupPushButton* minBtn() const;
    CGroupPushButton* fullsrceenBtn() const;
    CGroupPushButton* restoreBtn() const;
    CGroupPushButton* maxBtn() const { return nullptr; }
    QString groupId() const;

    // Full screen of a main window: Esc leaves it, back to the state before; while the pointer rests at the top
    // edge the caption shows at the top again, until the pointer leaves it. The pointer is looked at every
    // pollMs while full screen; it must rest restMs at the edge. Tests set the timing and the pointer's source.
    void setTopEdgeTiming(int pollMs, int restMs);
    void setPointerSource(std::function<QPoint()> source) { m_pointerSource = std::move(source); }
    void pollTopEdge();
    bool captionRevealed() const { return m_captionRevealed; }
    QAction* leaveFullScreenAction() const { return m_leaveFullScreen; }

signals:
    void closeClicked();
    void minClicked();
    void restoreClicked();
    void maxClicked();
    void fullSrceenClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CaptionButtons
    {
        CGroupPushButton* fullscreen = nullptr;
        CGroupPushButton* min = nullptr;
        CGroupPushButton* close = nullptr;
        CGroupPushButton* restore = nullptr;
    };

    void init(QWidget* window);
    void buildMainWindowButtons();
    void buildPopWindowCloseButton();
    void resizeTo(const QPoint& globalPos);
    bool onWindowStateChange(Qt::WindowStates oldState);
    bool paintable() const;
    void leaveFullScreen();
    void revealCaption(bool reveal);

    int m_hitRegion = HitNone;
    CaptionButtons* m_buttons = nullptr;
    QWidget* m_widget = nullptr;
    QBoxLayout* m_rootLayout = nullptr;
    QBoxLayout* m_captionLayout = nullptr;
    QBoxLayout* m_buttonsLayout = nullptr;
    QBoxLayout* m_extraLayout = nullptr;
    unsigned int m_framelessFlags = 0;
    QPoint m_dragOffset;
    QPixmap* m_shadowCache = nullptr;
    AttachWindowType m_attachType = AttachNone;

    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    QAction* m_leaveFullScreen = nullptr;
    QTimer* m_edgeTimer = nullptr;
    int m_edgeRestMs = 400;
    int m_edgePolls = 0; // polls in a row that found the pointer at the top edge
    bool m_captionRevealed = false;
    std::function<QPoint()> m_pointerSource;
};

// The native title-bar control. On this platform the window is frameless and draws its own caption.
void HideTitleBarUsingOC(QWidget* window, unsigned int flags, bool hide);

// Writes the image of the window to a JPEG file in the user's private temporary folder; path receives the
// file's path (left untouched for a null window).
bool captureWindowAndSaveToFile(QWindow* window, QString& path);

// The user's private temporary folder (mode 0700, created without following links); empty when it cannot be
// made safely.
QString windowCaptureFolder();
