#pragma once
#include <QString>

// The narrow interface between the classroom and its sound module ("LumoVenxo Sound.so" beside the main program),
// which holds the only media player and is loaded when the first sound is about to play. Plain virtual classes: no
// symbol of either side is looked up by the other but the module's one factory. State, status and error numbers
// are those of Qt's media player.
class SoundEvents
{
public:
    virtual void soundStateChanged(int state) = 0;
    virtual void soundMediaStatusChanged(int status) = 0;
    virtual void soundError(int error) = 0;

protected:
    ~SoundEvents() = default;
};

class SoundBackend
{
public:
    virtual ~SoundBackend() = default;
    virtual void setMedia(const QString& localFile) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual QString errorString() const = 0;
};

// The module's factory, looked up by this name (its version in the name: a module of another interface is not
// used). The events outlive the backend.
using SoundBackendFactory = SoundBackend* (*)(SoundEvents* events);
#define LUMO_SOUND_FACTORY "lumoCreateSoundBackend1"
