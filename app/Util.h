#pragma once
#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;
class QWindow;

// Image resources of widgets: ":/imgs/<name>", or ":/imgs-2/<name>" on a high-density primary screen.
QString getQrcResFullPath(QString const& name);

// Puts border images for the given states into the widget's style sheet; an empty name means no image.
void setWidgetBackgroundImage(QWidget* widget, QString const& normal, QString const& hover = QString(),
    QString const& pressed = QString(), QString const& focus = QString(), QString const& disabled = QString());

// Draws source into the whole target as a nine-patch; topLeft holds the left and top border, bottomRight the
// right and bottom border. False when source or target is empty.
bool Util_NinePatch(QPixmap const& source, QPoint const& topLeft, QPoint const& bottomRight, QPixmap& target);

void util_setAttachWndSubBtns_NoFocus(QWidget* widget);
void util_TraversalSubObject(
    QObject* object, QString className, std::function<void(QObject*)> function, bool recursive);

QSize Util_ProportionalScaleSize(QSize const& from, QSize const& to, bool expanding);
bool Util_IsFileExist(QString const& path);
qint64 Util_GetFileSize(QString const& path);
bool Util_IsEqual(double a, double b);

// The text a browser-framework query writes into a 1024-byte buffer, read as UTF-8 up to its terminating zero.
QString Util_FrameworkText(void (*query)(char*, int));

// Deletes the folder and its content. Links found inside are removed, never followed.
bool Util_DelDir(QString const& path);

double getScreenDevicePixelRatioDPI(QWindow* window, bool unused = false);
bool Util_IsScreenHighDPI(QWindow* window);
double Util_getWidgetScreenDevicePixelRatioDPI(QWidget* widget);
double Util_getWidgetScreenDevicePixelRatioDPI_Special(QWidget* widget);

QString Util_GetFileVersion(QString const& path);
QString Util_GetOSVersion();
bool Util_IsCurrentInMainThread();
bool Util_IsAppWillBeForceTerminated();

// A file name (not a path): prefix, local time, a random number and the suffix.
QString Util_GetTemporaryFileName(QString const& suffix, QString prefix = QString());
bool Util_SaveFileToPath(QWidget* parent, QString const& sourcePath, QString const& directory, QString const& filter);
// Makes path and the folders above it that are missing, each owner-only; true when path is a folder then.
bool Util_CreateMutilDir(QString const& path);
QWindow* Util_GetWindowFromWidget(QWidget const* widget);

// The main window: null before it is constructed and after it is destroyed.
QWidget* Util_GetMainWindow();
void Util_SetMainWindow(QWidget* window);

// Scope timer: writes the elapsed milliseconds to the debug output when it goes out of scope.
class CMeasureTimeDuration
{
public:
    explicit CMeasureTimeDuration(QString label);
    ~CMeasureTimeDuration();
    CMeasureTimeDuration(const CMeasureTimeDuration&) = delete;
    CMeasureTimeDuration& operator=(const CMeasureTimeDuration&) = delete;

private:
    QString m_label;
    QDateTime m_start;
};
