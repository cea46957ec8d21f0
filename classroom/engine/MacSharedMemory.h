#pragma once
#include "ISharedMemory.h"

#include <QSystemSemaphore>

// A segment backed by a file mapped into both processes. The files live in a folder private to the user;
// the creator makes its file exclusively, owner-only and without following links, and removes it on detach.
// Attaching opens an existing file only, and refuses one that is not the user's or is shorter than the segment.
class MacSharedMemory : public ISharedMemory
{
public:
    MacSharedMemory();
    ~MacSharedMemory() override;
    MacSharedMemory(const MacSharedMemory&) = delete;
    MacSharedMemory& operator=(const MacSharedMemory&) = delete;

    void setKey(const QString& key) override;
    bool create(int size) override;
    bool isAttached() override;
    bool attach(int size) override;
    void detach() override;
    void write(const void* source, int length) override;
    void read(void* destination, int length) override;
    void* lock(int length) override;
    void unlock() override;

    // The folder of the segment files ($XDG_RUNTIME_DIR/lumovenxo, else a 0700 folder in the temporary
    // folder), created when missing; empty when it cannot be made private.
    static QString segmentFolder();
    // The file of a segment key, in segmentFolder().
    static QString segmentPath(const QString& key);
    // A new key named after this process ("lumo-<pid>-<uuid>"), so that what a killed run left can be told.
    static QString newKey();
    // Removes the segment files and semaphores of runs whose process is gone; answers how many segments went.
    static int sweepEndedRuns();

private:
    bool mapFile(int size);
    void release();

    QString m_key;
    int m_size = 0;
    int m_fd = -1;
    void* m_address = nullptr;
    bool m_attached = false;
    QSystemSemaphore m_semaphore;
    QString m_createdPath; // set when this object made the file
};
