/*
 * Gives tests a searchable view of the record batches a LocalServer received, plus a polling wait
 * for work done on other threads. ReceivedRecords decodes the request bodies once, in its
 * constructor, so it shows only requests passed in by then; wait for the requests first and build
 * it afterwards.
 */
#pragma once
#include "BatchCodec.h"
#include "LocalServer.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Records of the batches a collector received, as parsed JSON objects (owned by the holder).
class ReceivedRecords
{
public:
    explicit ReceivedRecords(const std::vector<LocalServer::Request>& requests)
    {
        for (const auto& request : requests) {
            // A body that does not parse is skipped, so an index into batches() can differ from
            // the index of the request.
            cJSON* batch = cJSON_Parse(sensors_analytics::BatchCodec::Decode(request.body).c_str());
            if (!batch)
                continue;
            m_batches.push_back(batch);
            std::vector<cJSON*> records;
            cJSON* record = nullptr;
            cJSON_ArrayForEach(record, batch)
            {
                // The record still belongs to its batch tree; these lists only point into it and
                // end with the holder.
                m_all.push_back(record);
                records.push_back(record);
            }
            m_perBatch.push_back(records);
        }
    }
    ~ReceivedRecords()
    {
        for (cJSON* b : m_batches)
            cJSON_Delete(b);
    }
    // A copy would delete the same trees a second time.
    ReceivedRecords(const ReceivedRecords&) = delete;
    ReceivedRecords& operator=(const ReceivedRecords&) = delete;

    const std::vector<cJSON*>& all() const { return m_all; }
    const std::vector<std::vector<cJSON*>>& batches() const { return m_perBatch; }

    // The first record whose properties hold key = value, or null.
    cJSON* find(const std::string& key, const std::string& value) const
    {
        // An absent or non-text property reads as empty, so searching for an empty value also
        // matches a record without the key.
        for (cJSON* record : m_all) {
            if (property(record, key) == value)
                return record;
        }
        return nullptr;
    }

    static std::string text(const cJSON* object, const char* key)
    {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
        return cJSON_IsString(item) ? item->valuestring : "";
    }
    static std::string property(const cJSON* record, const std::string& key)
    {
        return text(cJSON_GetObjectItemCaseSensitive(record, "properties"), key.c_str());
    }
    static std::vector<std::string> propertyKeys(const cJSON* record)
    {
        std::vector<std::string> keys;
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(record, "properties")) keys.push_back(item->string);
        return keys;
    }

private:
    std::vector<cJSON*> m_batches;
    std::vector<cJSON*> m_all;
    std::vector<std::vector<cJSON*>> m_perBatch;
};

// Polls until the condition holds or five seconds have passed.
inline bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested again after the last sleep and before the clock, so a late success
    // still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
