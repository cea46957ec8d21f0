#include "Consumer.h"

#include <cstdio>
#include <fstream>

namespace sensors_analytics {

Consumer::Consumer(const ConsumerOptions& options)
    : m_options(options)
    , m_sender(options.serverUrl)
{
    LoadStaged();
}

Consumer::~Consumer() = default;

void Consumer::LoadStaged()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_stagedLoaded)
        return;
    m_stagedLoaded = true;
    if (m_options.stagingFile.empty())
        return;
    std::ifstream in(m_options.stagingFile);
    std::vector<std::string> staged;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            staged.push_back(line);
    }
    m_queue.insert(m_queue.begin(), staged.begin(), staged.end());
    while (m_queue.size() > m_options.maxStaged)
        m_queue.pop_front();
    PersistLocked();
}

void Consumer::Add(const std::string& record)
{
    if (record.empty() || record.find('\n') != std::string::npos)
        return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(record);
    if (m_queue.size() > m_options.maxStaged) {
        while (m_queue.size() > m_options.maxStaged)
            m_queue.pop_front();
        PersistLocked();
        return;
    }
    if (!m_options.stagingFile.empty()) {
        std::ofstream out(m_options.stagingFile, std::ios::app);
        out << record << '\n';
    }
}

bool Consumer::FlushPart(std::size_t partSize, bool dropFailed)
{
    LoadStaged();
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    std::vector<std::string> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch = TakeBatchLocked(partSize);
        if (batch.empty())
            return true;
    }
    const bool sent = m_sender.Send(JoinBatch(batch));
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!sent && !dropFailed)
        PutBackLocked(batch);
    FinishBatchLocked();
    return sent;
}

bool Consumer::Flush()
{
    LoadStaged();
    while (QueuedCount() > 0) {
        if (!FlushPart(30, false))
            return false;
    }
    return true;
}

std::size_t Consumer::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

std::vector<std::string> Consumer::QueuedRecords() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return { m_queue.begin(), m_queue.end() };
}

std::vector<std::string> Consumer::TakeBatchLocked(std::size_t n)
{
    n = std::min(n, m_queue.size());
    std::vector<std::string> batch(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    m_inFlight = batch;
    return batch;
}

void Consumer::PutBackLocked(const std::vector<std::string>& batch)
{
    const std::size_t room = m_queue.size() < m_options.maxStaged ? m_options.maxStaged - m_queue.size() : 0;
    const std::size_t keep = std::min(batch.size(), room);
    m_queue.insert(m_queue.begin(), batch.end() - static_cast<std::ptrdiff_t>(keep), batch.end());
}

void Consumer::FinishBatchLocked()
{
    m_inFlight.clear();
    PersistLocked();
}

std::string Consumer::JoinBatch(const std::vector<std::string>& batch)
{
    std::string body = "[";
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i > 0)
            body += ",";
        body += batch[i];
    }
    return body + "]";
}

void Consumer::PersistLocked()
{
    if (m_options.stagingFile.empty())
        return;
    // A batch on the wire stays staged: a process that dies mid-send keeps it for the next run.
    const std::string temporary = m_options.stagingFile + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return;
        for (const std::string& record : m_inFlight)
            out << record << '\n';
        for (const std::string& record : m_queue)
            out << record << '\n';
        if (!out.flush())
            return;
    }
    std::rename(temporary.c_str(), m_options.stagingFile.c_str());
}

} // namespace sensors_analytics
