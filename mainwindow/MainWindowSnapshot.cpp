// Screenshots of the main window, the marker picture handed to the page, and links opened outside.
#include "MainWindow.h"

#include "CefView.h"
#include "WindowHandler.h"
#include "reportLog.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QRect MainWindow::captureRect(const QPoint& windowPos, qreal ratio, const QSize& size)
{
    return QRect(int(windowPos.x() * ratio), int(windowPos.y() * ratio), size.width(), size.height());
}

QByteArray MainWindow::markerBytes(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int rowBytes = rgb.width() * 3;
    // Rows of the picture start on 4-byte boundaries: padded rows are copied one by one, others at once.
    if (rgb.bytesPerLine() == rowBytes)
        return QByteArray(reinterpret_cast<const char*>(rgb.constBits()), rowBytes * rgb.height());
    QByteArray out;
    out.resize(rowBytes * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.data() + static_cast<ptrdiff_t>(y) * rowBytes, rgb.constScanLine(y), size_t(rowBytes));
    return out;
}

bool MainWindow::isOpenableUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString MainWindow::markerFilePath()
{
    // The shared temporary folder is open to every user: the marker lives in our private one.
    const QString folder = windowCaptureFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/marker");
}

QString MainWindow::snapshotFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/LumoVenxo截图");
}

QImage MainWindow::captureWindowArea() const
{
    if (mCaptureSource)
        return mCaptureSource();
    QWindow* window = windowHandle();
    if (!window)
        return QImage();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    // The picture comes from the screen, browser included; of the window only its size in device pixels counts,
    // which a grab of a shown window measures without drawing it (a hidden one is laid out by the grab first).
    const QSize content
        = isVisible() ? (QSizeF(size()) * devicePixelRatioF()).toSize() : const_cast<MainWindow*>(this)->grab().size();
    const QPixmap whole = screen->grabWindow(0, 0, 0, -1, -1);
    const QPoint pos = geometry().topLeft() - screen->geometry().topLeft();
    const QRect cut = captureRect(pos, screen->devicePixelRatio(), content);
    // A window over the whole screen takes the grab as it is, without a copy of it.
    return (cut == whole.rect() ? whole : whole.copy(cut)).toImage();
}

void MainWindow::slot_SnapShot()
{
    const QImage image = captureWindowArea();
    if (image.isNull())
        return;
    const QString folder = snapshotFolder();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/LMVX")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".JPG");
    image.save(file, "JPG");
}

void MainWindow::slot_MakeMarker()
{
    const QImage image = captureWindowArea();
    if (image.isNull() || !mCefView)
        return;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const qint64 size = qint64(rgb.width()) * 3 * rgb.height();
    // Rows without padding are written as the picture holds them; padded rows are packed first.
    QByteArray packed;
    const char* bytes = reinterpret_cast<const char*>(rgb.constBits());
    if (rgb.bytesPerLine() != rgb.width() * 3) {
        packed = markerBytes(rgb);
        bytes = packed.constData();
    }
    const QString path = markerFilePath();
    if (!path.isEmpty()) {
        // Never through a link someone else planted; the file is ours alone.
        const int fd
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            qint64 done = 0;
            while (done < size) {
                const ssize_t n = ::write(fd, bytes + done, size_t(size - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(fd);
        }
    }
    mCefView->V8HandlerExecute(
        QStringLiteral("imageDataCallBack"), path.toUtf8().constData(), int(size), rgb.width(), rgb.height(), 1, 0);
}

void MainWindow::slot_OpenUrl(QString strUrl)
{
    if (!isOpenableUrl(strUrl)) {
        reportLog::appLog(QStringLiteral("open url refused: %1").arg(strUrl.left(200)));
        return;
    }
    const QUrl url(strUrl, QUrl::TolerantMode);
    if (mUrlOpener)
        mUrlOpener(url);
    else
        QDesktopServices::openUrl(url);
}
