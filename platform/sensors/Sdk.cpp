#include "Sdk.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <mutex>

namespace sensors_analytics {
namespace {

struct Instance
{
    std::string distinctId;
    bool isLoginId = false;
    std::shared_ptr<Consumer> consumer;
};

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<Instance>& instance()
{
    static std::shared_ptr<Instance> i;
    return i;
}

std::shared_ptr<Instance> current()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return instance();
}

} // namespace

bool Sdk::Init(const std::string& stagingFile, const std::string& serverUrl, const std::string& distinctId,
    bool isLoginId, int maxStagedRecords, ConsumerFactory factory)
{
    if (distinctId.empty() || distinctId.size() > 255)
        return false;
    ConsumerOptions options;
    options.stagingFile = stagingFile;
    options.serverUrl = serverUrl;
    options.maxStaged = maxStagedRecords > 0 ? static_cast<std::size_t>(maxStagedRecords) : 0;
    auto next = std::make_shared<Instance>();
    next->distinctId = distinctId;
    next->isLoginId = isLoginId;
    next->consumer = factory ? std::shared_ptr<Consumer>(factory(options)) : std::make_shared<Consumer>(options);
    if (!next->consumer)
        return false;
    std::lock_guard<std::mutex> lock(instanceMutex());
    instance() = next;
    return true;
}

void Sdk::Track(const std::string& event, const Properties& properties)
{
    const auto i = current();
    if (!i)
        return;
    const auto now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    i->consumer->Add(BuildRecord(event, properties, i->distinctId, i->isLoginId, now.count()));
}

bool Sdk::Flush()
{
    const auto i = current();
    return i ? i->consumer->Flush() : false;
}

void Sdk::Shutdown()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    instance().reset();
}

std::shared_ptr<Consumer> Sdk::GetConsumer()
{
    const auto i = current();
    return i ? i->consumer : nullptr;
}

std::string Sdk::BuildRecord(const std::string& event, const Properties& properties, const std::string& distinctId,
    bool isLoginId, long long timeMs)
{
    cJSON* record = cJSON_CreateObject();
    cJSON_AddStringToObject(record, "type", "track");
    cJSON_AddStringToObject(record, "event", event.c_str());
    cJSON_AddNumberToObject(record, "time", static_cast<double>(timeMs));
    cJSON_AddStringToObject(record, "distinct_id", distinctId.c_str());
    cJSON* props = cJSON_AddObjectToObject(record, "properties");
    for (const auto& [key, value] : properties.Items())
        cJSON_AddStringToObject(props, key.c_str(), value.c_str());
    if (isLoginId)
        cJSON_AddTrueToObject(props, "$is_login_id");
    char* text = cJSON_PrintUnformatted(record);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(record);
    return out;
}

} // namespace sensors_analytics
