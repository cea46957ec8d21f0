/*
 * Presents a row of Qt shared-memory blocks as one segment, guarded by one system semaphore.
 * create() and attach() both go through open(), which derives the block names from the key, so
 * both sides need the same key and size. write() and read() share copy(), which walks the blocks
 * in order; lock() hands out the first block directly.
 */
#include "MultiSharedMemory.h"

#include "OrvaleFrameRecord.h"

#include <QDebug>
#include <QSharedMemory>

#include <cstring>

MultiSharedMemory::MultiSharedMemory()
    : m_semaphore(QString(), 0, QSystemSemaphore::Open)
{ }

MultiSharedMemory::~MultiSharedMemory()
{
    detach();
}

void MultiSharedMemory::setKey(const QString& key)
{
    m_key = key;
}

bool MultiSharedMemory::open(int size, bool create)
{
    if (m_attached || size <= 0 || m_key.isEmpty())
        return false;
    if (create)
        m_semaphore.setKey(m_key + "sem", 1, QSystemSemaphore::Create);
    else
        m_semaphore.setKey(m_key + "sem", 0, QSystemSemaphore::Open);
    m_size = size;
    // Rounds up, so the last block may be partly used: a size one byte above a record gives two
    // blocks, a size of exactly one record gives one.
    const int blocks = (size + kOrvaleFrameRecordSize - 1) / kOrvaleFrameRecordSize;
    for (int i = 0; i < blocks; ++i) {
        auto* block = new QSharedMemory(m_key + QString::number(i));
        m_blocks << block;
        const bool ok = create ? block->create(kOrvaleFrameRecordSize, QSharedMemory::ReadWrite)
                               : block->attach(QSharedMemory::ReadWrite);
        // The system may round a block up, so a larger one is fine; a smaller one would let copy()
        // run past its end.
        if (!ok || block->size() < kOrvaleFrameRecordSize) {
            qDebug() << "MultiSharedMemory create fail " << i << block->errorString();
            return false;
        }
    }
    m_attached = true;
    return true;
}

bool MultiSharedMemory::create(int size)
{
    return open(size, true);
}

bool MultiSharedMemory::attach(int size)
{
    return open(size, false);
}

bool MultiSharedMemory::isAttached()
{
    return m_attached;
}

void MultiSharedMemory::detach()
{
    // The list can also hold blocks of an open() that stopped halfway, hence the test for each
    // block before it is detached.
    for (QSharedMemory* block : m_blocks) {
        if (block->isAttached())
            block->detach();
        delete block;
    }
    m_blocks.clear();
    m_attached = false;
}

void MultiSharedMemory::copy(void* outside, int length, bool toSegment)
{
    if (!m_attached || length <= 0 || !m_semaphore.acquire())
        return;
    const int total = qMin(length, m_size);
    // With a record of R bytes and a length of R + 10, block 0 takes R bytes at offset 0 and block
    // 1 takes the remaining 10 at offset R. The semaphore is held across all blocks, so the other
    // side sees no mixture of two writes.
    for (int j = 0; j < m_blocks.size(); ++j) {
        const int start = j * kOrvaleFrameRecordSize;
        if (start >= total)
            break;
        const int n = qMin(kOrvaleFrameRecordSize, total - start);
        char* block = static_cast<char*>(m_blocks[j]->data());
        char* other = static_cast<char*>(outside) + start;
        if (toSegment)
            std::memcpy(block, other, static_cast<size_t>(n));
        else
            std::memcpy(other, block, static_cast<size_t>(n));
    }
    m_semaphore.release();
}

void* MultiSharedMemory::lock(int length)
{
    // Only the first block lies in one piece.
    if (!m_attached || m_blocks.isEmpty() || length <= 0 || length > qMin(m_size, kOrvaleFrameRecordSize)
        || !m_semaphore.acquire())
        return nullptr;
    return m_blocks.first()->data();
}

void MultiSharedMemory::unlock()
{
    m_semaphore.release();
}

void MultiSharedMemory::write(const void* source, int length)
{
    // Casting const away is harmless here: with toSegment true, copy() only reads from the outside
    // buffer.
    copy(const_cast<void*>(source), length, true);
}

void MultiSharedMemory::read(void* destination, int length)
{
    copy(destination, length, false);
}
