// The sound module: Qt's media player behind the classroom's sound interface.
#include "SoundBackend.h"

#include <QMediaPlayer>
#include <QUrl>

namespace {

// Holds the player by value and passes its three signals on as plain ints, so the other side needs
// no Qt Multimedia type. The lambdas keep the raw events pointer, which must be non-null.
class QtSoundBackend final : public SoundBackend
{
public:
    explicit QtSoundBackend(SoundEvents* events)
    {
        // Straight through, on the player's thread and in the player's order.
        QObject::connect(&m_player, &QMediaPlayer::stateChanged, &m_player,
            [events](QMediaPlayer::State state) { events->soundStateChanged(static_cast<int>(state)); });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
            [events](QMediaPlayer::MediaStatus status) { events->soundMediaStatusChanged(static_cast<int>(status)); });
        // In QMediaPlayer, error names both a getter and a signal; QOverload picks the signal.
        QObject::connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), &m_player,
            [events](QMediaPlayer::Error error) { events->soundError(static_cast<int>(error)); });
    }

    // fromLocalFile treats the text as a path, so a # or % in a file name is not read as URL
    // syntax.
    void setMedia(const QString& localFile) override { m_player.setMedia(QUrl::fromLocalFile(localFile)); }
    void setVolume(int volume) override { m_player.setVolume(volume); }
    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    QString errorString() const override { return m_player.errorString(); }

private:
    QMediaPlayer m_player;
};

} // namespace

// C linkage keeps the exported name unmangled, as a lookup by string needs. The caller owns the
// returned object.
extern "C" SoundBackend* lumoCreateSoundBackend1(SoundEvents* events)
{
    return new QtSoundBackend(events);
}
