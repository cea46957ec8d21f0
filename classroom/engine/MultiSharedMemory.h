#pragma once
#include "ISharedMemory.h"

#include <QList>
#include <QSystemSemaphore>

class QSharedMemory;

// A segment spread over Qt shared-memory blocks of one frame record each, named after the key and the block's
// index. Kept for segments larger than one record; the bridge itself uses MacSharedMemory.
class MultiSharedMemory : public ISharedMemory
{
public:
    MultiSharedMemory();
    ~MultiSharedMemory() override;
    MultiSharedMemory(const MultiSharedMemory&) = delete;
    MultiSharedMemory& operator=(const MultiSharedMemory&) = delete;

    void setKey(const QString& key) override;
    bool create(int size) override;
    bool isAttached() override;
    bool attach(int size) override;
    void detach() override;
    void write(const void* source, int length) override;
    void read(void* destination, int length) override;
    void* lock(int length) override;
    void unlock() override;

    int blockCount() const { return m_blocks.size(); }

private:
    bool open(int size, bool create);
    void copy(void* outside, int length, bool toSegment);

    QList<QSharedMemory*> m_blocks;
    QSystemSemaphore m_semaphore;
    int m_size = 0;
    QString m_key;
    bool m_attached = false;
};
