#pragma once
#include "Consumer.h"
#include "Properties.h"

#include <functional>
#include <memory>
#include <string>

namespace sensors_analytics {

// The kit's front: one process-wide instance with the distinct id and its consumer. Nothing is tracked
// before Init.
class Sdk
{
public:
    using ConsumerFactory = std::function<std::unique_ptr<Consumer>(const ConsumerOptions&)>;

    // False when the distinct id is rejected (empty or longer than 255 bytes). A later call replaces the instance.
    static bool Init(const std::string& stagingFile, const std::string& serverUrl, const std::string& distinctId,
        bool isLoginId, int maxStagedRecords, ConsumerFactory factory = {});
    // Queues one "track" record stamped with the time in milliseconds.
    static void Track(const std::string& event, const Properties& properties);
    static bool Flush();
    // Waits for a flush in progress, then forgets the instance; unsent records stay in the staging file. Runs by
    // itself when the process exits (registered at the first Init); from then on nothing is tracked or sent.
    static void Shutdown();

    static std::shared_ptr<Consumer> GetConsumer();
    static std::string BuildRecord(const std::string& event, const Properties& properties,
        const std::string& distinctId, bool isLoginId, long long timeMs);
};

} // namespace sensors_analytics
