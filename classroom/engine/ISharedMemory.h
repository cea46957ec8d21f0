#pragma once
#include <QString>

// One shared-memory segment reached from two processes; copies in and out are guarded by the segment's
// semaphore. Released by deleting it through this interface.
class ISharedMemory
{
public:
    virtual ~ISharedMemory() = default;
    virtual void setKey(const QString& key) = 0;
    // Makes the segment and attaches to it.
    virtual bool create(int size) = 0;
    virtual bool isAttached() = 0;
    // Attaches to a segment that another process made.
    virtual bool attach(int size) = 0;
    virtual void detach() = 0;
    virtual void write(const void* source, int length) = 0;
    virtual void read(void* destination, int length) = 0;
    // The segment's first length bytes in place, with the semaphore held until unlock(); null (and nothing held)
    // when they do not lie in one piece of the segment or the semaphore fails.
    virtual void* lock(int length) = 0;
    virtual void unlock() = 0;
};

// A new segment of the kind the bridge uses.
ISharedMemory* createSharedMemory();
