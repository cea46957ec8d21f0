/*
 * Free helper functions for style sheets, pixmaps, files, screen scaling and version texts. Image
 * lookup runs as a chain: setWidgetBackgroundImage asks getQrcResFullPath for a path, which picks
 * the folder through Util_IsScreenHighDPI and the device pixel ratio. The sole file-level variable
 * is a weak pointer to the main window, set by Util_SetMainWindow and read by Util_GetMainWindow.
 * The thread and termination queries read globals that are maintained elsewhere.
 */
#include "Util.h"

#include "AppGlobals.h"
#include "AppResources.h"
#include "CConfigJson.h"
#include "FileManager.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// A QPointer turns null by itself when the widget is destroyed, so no one has to reset it.
QPointer<QWidget> g_mainWindow;

double primaryScreenRatio()
{
    // Without a screen the ratio falls back to 1.0, which selects the normal-density images.
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

QString getQrcResFullPath(QString const& name)
{
    AppResources::init();
    // The null window makes the primary screen decide, whichever screen the widget is on. At ratio
    // 2.0 the name a.png becomes ":/imgs-2/a.png", at 1.0 ":/imgs/a.png".
    return QStringLiteral(":/%1/%2").arg(Util_IsScreenHighDPI(nullptr) ? "imgs-2" : "imgs", name);
}

// Works on a text copy of the style sheet: old border images are cut out, rules left empty are
// dropped, and new rules are appended. If no state has an image, the copy is discarded and the
// widget keeps its sheet unchanged.
void setWidgetBackgroundImage(QWidget* widget, QString const& normal, QString const& hover, QString const& pressed,
    QString const& focus, QString const& disabled)
{
    if (!widget)
        return;
    QString sheet = widget->styleSheet();
    const QString className = QString::fromLatin1(widget->metaObject()->className());

    // Every border-image declaration goes, whatever rule it stands in.
    const QString word = QStringLiteral("border-image");
    int hit = sheet.indexOf(word);
    while (hit >= 0) {
        // The cut reaches through the semicolon: "border-image: url(a);color:red;" becomes
        // "color:red;". The next search starts at the same index because the following text has
        // moved there.
        const int end = sheet.indexOf(QLatin1Char(';'), hit + word.size());
        if (end >= 0)
            sheet.remove(hit, end - hit + 1);
        else
            sheet.truncate(hit);
        hit = sheet.indexOf(word, hit);
    }

    struct State
    {
        const QString& image;
        const char* selector;
    };
    const State states[] = { { normal, "" }, { hover, ":hover" }, { pressed, ":pressed" }, { focus, ":focus" },
        { disabled, ":!enabled" } };
    QString rules;
    for (const State& state : states) {
        if (state.image.isEmpty())
            continue;
        // For a QPushButton this gives "QPushButton" for the normal state and "QPushButton:hover"
        // for hover.
        const QString selector = className + QLatin1String(state.selector);
        // Removes the shell, such as "QPushButton:hover{}", that the cut above leaves of an
        // earlier call's rule; otherwise repeated calls would pile up empty rules.
        sheet.remove(QRegularExpression(QStringLiteral(" *%1 *\\{ *\\} *;*").arg(selector)));
        rules += QStringLiteral("%1{border-image: url(%2);} ").arg(selector, getQrcResFullPath(state.image));
    }
    if (rules.isEmpty())
        return;
    if (!sheet.isEmpty())
        sheet.remove(QLatin1Char('\n'));
    sheet = sheet.trimmed();
    // Without a separator, a sheet ending in a bare declaration such as "color:red" would run
    // straight into the first new selector.
    if (!sheet.isEmpty() && !sheet.endsWith(QLatin1Char(';')) && !sheet.endsWith(QLatin1Char('}')))
        sheet += QLatin1Char(';');
    widget->setStyleSheet(sheet + rules);
}

// Corners are copied unscaled, edges stretch in one direction and the centre in both. With 20
// pixel borders, a 60 wide source and a 300 wide target, the middle 20 columns stretch to 260. The
// caller must create target at the wanted size beforehand.
bool Util_NinePatch(QPixmap const& source, QPoint const& topLeft, QPoint const& bottomRight, QPixmap& target)
{
    const int w = source.width(), h = source.height();
    const int dw = target.width(), dh = target.height();
    if (w == 0 || h == 0 || dw == 0 || dh == 0)
        return false;
    const int l = topLeft.x(), t = topLeft.y(), r = bottomRight.x(), b = bottomRight.y();

    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    auto piece = [&](const QRect& from, const QRect& to) {
        // Skips parts with no area: a zero border, or a middle that is gone because the borders
        // fill the target. A 30 wide target with two 20 pixel borders gives a middle of -10.
        if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0)
            return;
        if (from.size() == to.size())
            painter.drawPixmap(to.topLeft(), source, from);
        else
            painter.drawPixmap(
                to.topLeft(), source.copy(from).scaled(to.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    };
    piece(QRect(0, 0, l, t), QRect(0, 0, l, t));
    piece(QRect(l, 0, w - l - r, t), QRect(l, 0, dw - l - r, t));
    piece(QRect(w - r, 0, r, t), QRect(dw - r, 0, r, t));
    piece(QRect(0, t, l, h - t - b), QRect(0, t, l, dh - t - b));
    piece(QRect(l, t, w - l - r, h - t - b), QRect(l, t, dw - l - r, dh - t - b));
    piece(QRect(w - r, t, r, h - t - b), QRect(dw - r, t, r, dh - t - b));
    piece(QRect(0, h - b, l, b), QRect(0, dh - b, l, b));
    piece(QRect(l, h - b, w - l - r, b), QRect(l, dh - b, dw - l - r, b));
    piece(QRect(w - r, h - b, r, b), QRect(dw - r, dh - b, r, b));
    return true;
}

// Visits a child before its own children, and the root itself is not passed to the function.
// Subclasses match too, as inherits is used. The function must not delete the child it gets,
// because the recursion uses it afterwards.
void util_TraversalSubObject(QObject* object, QString className, std::function<void(QObject*)> function, bool recursive)
{
    if (!object)
        return;
    const QObjectList children = object->children();
    const QByteArray name = className.toLatin1();
    for (QObject* child : children) {
        if (className == QLatin1String("*") || child->inherits(name.constData()))
            function(child);
        if (recursive)
            util_TraversalSubObject(child, className, function, recursive);
    }
}

void util_setAttachWndSubBtns_NoFocus(QWidget* widget)
{
    util_TraversalSubObject(
        widget, QStringLiteral("QAbstractButton"),
        [](QObject* object) {
            // The traversal also delivers other button kinds, such as check boxes; these keep
            // their focus policy.
            if (auto* button = qobject_cast<QPushButton*>(object))
                button->setFocusPolicy(Qt::NoFocus);
        },
        true);
}

QSize Util_ProportionalScaleSize(QSize const& from, QSize const& to, bool expanding)
{
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0)
        return QSize(0, 0);
    // Scaling 400x300 to 100x100 gives 100x75, or 133x100 when expanding.
    return from.scaled(to, expanding ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
}

bool Util_IsFileExist(QString const& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

qint64 Util_GetFileSize(QString const& path)
{
    const QFileInfo info(path);
    // A result of 0 can mean a missing path as well as an empty file.
    return info.exists() ? info.size() : 0;
}

bool Util_IsEqual(double a, double b)
{
    // The tolerance is absolute and does not grow with the size of the values.
    return std::fabs(a - b) < 1e-6;
}

bool Util_DelDir(QString const& path)
{
    // An empty path must be refused, since QDir takes it as the current working directory.
    if (path.isEmpty())
        return false;
    const QFileInfo self(path);
    if (self.isSymLink()) // a link given as the folder: the link goes, its target stays
        return QFile::remove(self.absoluteFilePath());
    QDir dir(path);
    // A folder that is already gone counts as deleted, though it is still reported.
    if (!dir.exists()) {
        reportLog::qos(QStringLiteral("app_Util_DelDir_path_wrong"), self.fileName());
        return true;
    }
    // Without QDir::Hidden and QDir::System: hidden entries, broken links, sockets and pipes are left alone.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.isFile()) {
            // A link (also one to a folder) is removed itself and never followed.
            if (!QFile::remove(entry.absoluteFilePath()))
                reportLog::qos(QStringLiteral("app_Util_DelDir_delfile_fail"), entry.fileName());
        } else {
            // The result can be ignored here: whatever stays behind keeps this folder from being
            // empty, so the final rmdir fails and false reaches the caller.
            Util_DelDir(entry.absoluteFilePath());
        }
    }
    // Only the folder itself: the folders above it are none of our business.
    return QDir().rmdir(dir.absolutePath());
}

double getScreenDevicePixelRatioDPI(QWindow* window, bool)
{
    if (window && window->screen())
        return window->screen()->devicePixelRatio();
    return primaryScreenRatio();
}

bool Util_IsScreenHighDPI(QWindow* window)
{
    const double ratio = getScreenDevicePixelRatioDPI(window);
    // The second test treats a ratio a rounding error above 1.0 as normal density, while 1.25
    // counts as high.
    return ratio > 1.0 && !Util_IsEqual(ratio, 1.0);
}

double Util_getWidgetScreenDevicePixelRatioDPI(QWidget* widget)
{
    if (widget) {
        QWidget* top = widget->window();
        // A top-level widget has no window handle until its native window is created; until then
        // the primary screen's ratio is returned.
        QWindow* handle = top ? top->windowHandle() : nullptr;
        if (handle && handle->screen())
            return handle->screen()->devicePixelRatio();
    }
    return primaryScreenRatio();
}

double Util_getWidgetScreenDevicePixelRatioDPI_Special(QWidget* widget)
{
    return Util_getWidgetScreenDevicePixelRatioDPI(widget);
}

QString Util_GetFileVersion(QString const& path)
{
    if (!path.isEmpty())
        return QString();
    return CConfigJson::ShareInstance()->version;
}

QString Util_GetOSVersion()
{
    char buffer[512] = {};
    Browla_GetSysVersion(buffer, sizeof(buffer));
    // Forces a terminator, so that the conversion stops inside the buffer.
    buffer[sizeof(buffer) - 1] = '\0';
    return QString::fromUtf8(buffer);
}

bool Util_IsCurrentInMainThread()
{
    // A default-constructed id means the main thread has not been recorded yet; the answer is then
    // false on every thread.
    return g_mainThreadId != std::thread::id() && std::this_thread::get_id() == g_mainThreadId;
}

bool Util_IsAppWillBeForceTerminated()
{
    return g_IsAppWillBeForceTerminated.load();
}

QString Util_GetTemporaryFileName(QString const& suffix, QString prefix)
{
    if (prefix.isEmpty())
        prefix = QStringLiteral("brenzo_");
    // Seeded with whole seconds on every call, so calls within one second draw the same number.
    const QDateTime now = QDateTime::currentDateTime();
    unsigned int seed = static_cast<unsigned int>(now.toSecsSinceEpoch());
    // rand_r works on the local seed and leaves the state of rand() alone. The result lies between
    // 0 and 99.
    const int number = rand_r(&seed) % 100;
    // The milliseconds in the time tell apart names made within one second. The suffix must bring
    // its own dot.
    return QStringLiteral("%1%2_%3%4")
        .arg(prefix, now.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")), QString::number(number), suffix);
}

bool Util_SaveFileToPath(QWidget* parent, QString const& sourcePath, QString const& directory, QString const& filter)
{
    if (!Util_IsFileExist(sourcePath))
        return true;
    const QString target = QFileDialog::getSaveFileName(parent, QStringLiteral("Save File"), directory, filter);
    if (target.isEmpty())
        return true;
    return QFile::copy(sourcePath, target);
}

bool Util_CreateMutilDir(QString const& path)
{
    QString folder = path;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return macos::makeFolder(QFile::encodeName(folder).toStdString());
}

QWindow* Util_GetWindowFromWidget(QWidget const* widget)
{
    // The widget must not be null. A child without a native window is drawn in that of its nearest
    // native ancestor, so that one is returned.
    if (QWindow* own = widget->windowHandle())
        return own;
    if (QWidget* native = widget->nativeParentWidget())
        return native->windowHandle();
    return nullptr;
}

QWidget* Util_GetMainWindow()
{
    return g_mainWindow.data();
}

void Util_SetMainWindow(QWidget* window)
{
    g_mainWindow = window;
}

CMeasureTimeDuration::CMeasureTimeDuration(QString label)
    : m_label(std::move(label))
    , m_start(QDateTime::currentDateTime())
{ }

CMeasureTimeDuration::~CMeasureTimeDuration()
{
    const qint64 ms = m_start.msecsTo(QDateTime::currentDateTime());
    qDebug() << "";
    qDebug().noquote() << QStringLiteral("-+-+-%1耗时-+-+-: %2 ms").arg(m_label).arg(ms);
}

QString Util_FrameworkText(void (*query)(char*, int))
{
    char buf[1024] = {};
    query(buf, int(sizeof(buf)));
    buf[sizeof(buf) - 1] = '\0';
    return QString::fromUtf8(buf);
}
