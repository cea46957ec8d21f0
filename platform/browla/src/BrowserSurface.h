#pragma once
#include <QRasterWindow>
#include <QString>

#include <functional>

namespace browla {

// What a browser draws into its native window: the page's title, address and load state, under the page itself
// when a web view is embedded in it. GUI thread only.
class BrowserSurface : public QRasterWindow
{
public:
    explicit BrowserSurface(QWindow* parent);
    ~BrowserSurface() override;

    void setTitle(const QString& title);
    void setAddress(const QString& url);
    void setState(const QString& state);

    // Takes the native window of a web view as its child, filling it; resize is told every new size.
    void embed(quint64 nativeWindow, std::function<void(int, int)> resize);
    // Gives the embedded window up (before it is destroyed).
    void unembed();
    bool hasEmbedded() const { return embedded_ != nullptr; }
    // A key pressed in the embedded window that the program's window acts on: sent to the top-level window this
    // surface lies in, as if pressed there; true when that window took it.
    bool handToWindow(int key, int modifiers);

    // The native window with this id among the program's own windows, or null.
    static QWindow* findWindow(void* windowId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString title_;
    QString address_;
    QString state_;
    QWindow* embedded_ = nullptr;
    std::function<void(int, int)> resize_;
};

} // namespace browla
