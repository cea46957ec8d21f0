/*
 * Passes playback calls to a backend made by a factory function from a shared library, and turns
 * the backend's callbacks into Qt signals. The library's path and load result are shared by all
 * players, so another path must be set before the player that should use it is constructed;
 * existing players keep their backend.
 */
#include "SoundPlayer.h"

#include "CLocalLog.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace {

struct Module
{
    QString path; // empty: beside the program
    bool tried = false;
    SoundBackendFactory factory = nullptr;
};

Module& module()
{
    static Module m;
    return m;
}

// Loads the module once per name; never unloaded (its players' code must stay).
SoundBackendFactory factory()
{
    Module& m = module();
    if (m.tried)
        return m.factory;
    // Set before loading, so a failure is remembered too and later players get a null factory
    // without another attempt.
    m.tried = true;
    const QString path = SoundPlayer::modulePath();
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of other libraries.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        CLocalLog::ShareInstance()->log(
            QStringLiteral("sound module not loaded: %1").arg(QString::fromLocal8Bit(::dlerror())));
        return nullptr;
    }
    m.factory = reinterpret_cast<SoundBackendFactory>(::dlsym(handle, LUMO_SOUND_FACTORY));
    if (!m.factory) {
        CLocalLog::ShareInstance()->log(
            QStringLiteral("sound module not loaded: %1 has no " LUMO_SOUND_FACTORY).arg(path));
        ::dlclose(handle);
        return nullptr;
    }
    CLocalLog::ShareInstance()->log(QStringLiteral("sound module loaded: %1").arg(path));
    return m.factory;
}

} // namespace

SoundPlayer::SoundPlayer(QObject* parent)
    : QObject(parent)
{
    if (SoundBackendFactory create = factory())
        m_backend.reset(create(this));
}

SoundPlayer::~SoundPlayer() = default;

QString SoundPlayer::modulePath()
{
    const QString& path = module().path;
    return path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/LumoVenxo Sound.so") : path;
}

void SoundPlayer::setModulePath(const QString& path)
{
    Module& m = module();
    // The same path keeps the earlier result, even a failed one.
    if (path == m.path)
        return;
    m.path = path;
    m.tried = false;
    m.factory = nullptr;
}

void SoundPlayer::setMedia(const QString& localFile)
{
    if (m_backend)
        m_backend->setMedia(localFile);
}

void SoundPlayer::setVolume(int volume)
{
    if (m_backend)
        m_backend->setVolume(volume);
}

void SoundPlayer::play()
{
    if (m_backend) {
        m_backend->play();
        return;
    }
    // Queued so that play() returns before the error is emitted; with this as context, the call is
    // dropped if the player is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_errorString = QStringLiteral("The sound module could not be loaded");
            emit error(ServiceMissingError);
        },
        Qt::QueuedConnection);
}

void SoundPlayer::stop()
{
    if (m_backend)
        m_backend->stop();
}

QString SoundPlayer::errorString() const
{
    return m_backend ? m_backend->errorString() : m_errorString;
}

void SoundPlayer::soundStateChanged(int state)
{
    // The cast relies on the module numbering its states as the enum does: 1 becomes PlayingState.
    emit stateChanged(static_cast<State>(state));
}

void SoundPlayer::soundMediaStatusChanged(int status)
{
    emit mediaStatusChanged(static_cast<MediaStatus>(status));
}

void SoundPlayer::soundError(int error)
{
    // The parameter hides the signal of the same name, hence this->.
    emit this->error(static_cast<Error>(error));
}
