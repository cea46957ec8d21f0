#pragma once
#include <QObject>
#include <QString>

#include <memory>

#include "SoundBackend.h"

// A media player for the classroom's sounds, backed by the sound module beside the program, which is loaded when
// the first player is made. Without the module it behaves as a player without a media service: each play()
// reports ServiceMissingError on a later turn of the event loop.
class SoundPlayer : public QObject, private SoundEvents
{
    Q_OBJECT
public:
    enum State { StoppedState, PlayingState, PausedState };
    Q_ENUM(State)
    enum MediaStatus {
        UnknownMediaStatus,
        NoMedia,
        LoadingMedia,
        LoadedMedia,
        StalledMedia,
        BufferingMedia,
        BufferedMedia,
        EndOfMedia,
        InvalidMedia
    };
    Q_ENUM(MediaStatus)
    enum Error {
        NoError,
        ResourceError,
        FormatError,
        NetworkError,
        AccessDeniedError,
        ServiceMissingError,
        MediaIsPlaylist
    };
    Q_ENUM(Error)

    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    void setMedia(const QString& localFile);
    void setVolume(int volume);
    void play();
    void stop();
    QString errorString() const;
    bool hasModule() const { return m_backend != nullptr; }

    // The module's file: "LumoVenxo Sound.so" in the program's folder. Tests may name another; a failed load is
    // tried again only after a new name.
    static QString modulePath();
    static void setModulePath(const QString& path);

signals:
    void stateChanged(SoundPlayer::State state);
    void mediaStatusChanged(SoundPlayer::MediaStatus status);
    void error(SoundPlayer::Error error);

private:
    void soundStateChanged(int state) override;
    void soundMediaStatusChanged(int status) override;
    void soundError(int error) override;

    std::unique_ptr<SoundBackend> m_backend;
    QString m_errorString;
};
