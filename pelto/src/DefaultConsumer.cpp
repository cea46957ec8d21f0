/*
 * Sends queued records to the collector in batches and decides what becomes of a batch that fails.
 * FlushPart takes records from the queue, joins and sends them, and on failure may stamp their age
 * with StampAges and put them back. One mutex keeps sends apart, another guards the queue; the
 * send mutex is taken first, and that order must be kept.
 */
#include "DefaultConsumer.h"

#include "Clock.h"
#include "Util.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <limits>

namespace sensors_analytics {

DefaultConsumer::DefaultConsumer(const ConsumerOptions& options)
    : Consumer(options)
{ }

bool DefaultConsumer::FlushPart(std::size_t partSize, bool dropFailed)
{
    LoadStaged();
    // Held until return, so batches go out one at a time. The queue lock is released during Send,
    // and records can be queued while the network is slow.
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    std::vector<std::string> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch = TakeBatchLocked(partSize);
        if (batch.empty())
            return true;
    }
    const bool sent = Sender().Send(JoinBatch(batch));
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!sent) {
        // Without a collector nothing was tried: the records wait, and no send error is reported.
        if (!Sender().ServerUrl().empty()) {
            std::printf("reportsdk send error code : %d\n", Sender().LastStatus());
            std::fflush(stdout);
        }
        // A failed batch returns to the queue unless the caller asked to drop it or the queue,
        // counted without this batch, has already reached the limit.
        if (!dropFailed && m_queue.size() < MaxStaged()) {
            const auto now
                = std::chrono::duration_cast<std::chrono::milliseconds>(pelto::Clock::now().time_since_epoch());
            StampAges(batch, now.count());
            PutBackLocked(batch);
        }
    }
    // Runs after success and failure alike, still under the queue lock and after any put-back.
    FinishBatchLocked();
    return sent;
}

void DefaultConsumer::StampAges(std::vector<std::string>& records, long long nowMs)
{
    for (std::string& record : records) {
        cJSON* root = cJSON_Parse(record.c_str());
        const cJSON* time = root ? cJSON_GetObjectItemCaseSensitive(root, "time") : nullptr;
        // A time that is no valid millisecond count since the epoch ends the stamping like a missing one.
        long long recorded = 0;
        if (!cJSON_IsNumber(time)
            || !pelto::Util::integerOf(time->valuedouble, 0, std::numeric_limits<long long>::max(), recorded)) {
            cJSON_Delete(root);
            return;
        }
        if (recorded < nowMs) {
            cJSON* properties = cJSON_GetObjectItemCaseSensitive(root, "properties");
            if (!cJSON_IsObject(properties)) {
                pelto::Util::error("parse properties null failed!");
                cJSON_Delete(root);
                return;
            }
            cJSON* age = cJSON_CreateNumber(static_cast<double>(nowMs - recorded));
            // The age is worked out from the unchanged "time" and replaces an earlier one, so
            // repeated failures do not add up: time 1000 at now 4500 gives 3500, and at 6000 gives
            // 5000.
            if (cJSON_GetObjectItemCaseSensitive(properties, "num2"))
                cJSON_ReplaceItemInObjectCaseSensitive(properties, "num2", age);
            else
                cJSON_AddItemToObject(properties, "num2", age);
            char* text = cJSON_PrintUnformatted(root);
            // When printing fails, the record keeps its previous text.
            if (text)
                record = text;
            cJSON_free(text);
        }
        cJSON_Delete(root);
    }
}

} // namespace sensors_analytics
