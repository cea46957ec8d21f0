#pragma once
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

// Base of the client's dialogs: a tool window that centres itself before a modal run, stays centred on the
// main window while it moves, closes with it and, when shown modeless, hides and returns with its minimise. A
// dialog hidden in any other way (closed, accepted, rejected, hidden) stays hidden, and a hidden dialog never
// holds the main window's dark mask.
class CDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit CDialogBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDialogBase() override;

public slots:
    int exec() override;

public:
    virtual bool allowElegantClose();
    virtual bool isShowing();
    virtual void autoReposPosition();

    void show();
    void centerWindow();

    // Top-left that centres a window of the given size in the area (inclusive corners, truncating divisions).
    static QPoint centeredPosition(const QRect& available, const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

    // Registers the dialog with the main window's dark mask; dialogs call it from their show event. The hide
    // event ends the registration.
    void showMainWindowMask();
    // Lifts the main window's dark mask for this dialog.
    void hideMainWindowMask();

private:
    void setMainWindowMask(bool shown);

    QWidget* m_parent = nullptr;
    bool m_showing = false;
    bool m_hidingWithMainWindow = false; // hidden for the main window's minimise: it comes back
    QPointer<QWidget> m_filteredMainWindow;
};
