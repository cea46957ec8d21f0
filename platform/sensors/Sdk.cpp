/*
 * Holds one process-wide instance behind a mutex and turns events into JSON text for its consumer.
 * Init builds an instance outside the lock and then swaps it in. Track and Flush copy the shared
 * pointer under the lock and work on the copy, so a replacement cannot free a consumer in use.
 * Flush also counts itself in flushing, and Shutdown waits for that count to reach zero before it
 * drops the instance.
 */
#include "Sdk.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace sensors_analytics {
namespace {

struct Instance
{
    std::string distinctId;
    bool isLoginId = false;
    std::shared_ptr<Consumer> consumer;
};

// The kit's process-wide state. Never destroyed: flushes on other threads and the exit handler still use it while
// static objects are torn down.
struct Kit
{
    std::mutex mutex;
    std::condition_variable idle; // signalled when a flush ends
    std::shared_ptr<Instance> instance;
    int flushing = 0;
    bool exiting = false; // the process is ending: nothing starts any more
    bool exitHandlerSet = false;
};

Kit& kit()
{
    static Kit* k = new Kit;
    return *k;
}

std::shared_ptr<Instance> current()
{
    std::lock_guard<std::mutex> lock(kit().mutex);
    return kit().instance;
}

// Runs before the static objects and library states that existed at the first Init (the TLS library's among
// them) are torn down: a batch on the wire is finished first, later flushes do nothing.
void closeAtExit()
{
    {
        // exiting is set before Shutdown so that an Init racing with the exit cannot install a new
        // instance after the last one was dropped.
        std::lock_guard<std::mutex> lock(kit().mutex);
        kit().exiting = true;
    }
    Sdk::Shutdown();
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
    // Zero or a negative limit becomes 0; a plain cast would turn -1 into the largest size_t.
    options.maxStaged = maxStagedRecords > 0 ? static_cast<std::size_t>(maxStagedRecords) : 0;
    auto next = std::make_shared<Instance>();
    next->distinctId = distinctId;
    next->isLoginId = isLoginId;
    next->consumer = factory ? std::shared_ptr<Consumer>(factory(options)) : std::make_shared<Consumer>(options);
    if (!next->consumer)
        return false;
    std::lock_guard<std::mutex> lock(kit().mutex);
    if (kit().exiting)
        return false;
    kit().instance = next;
    if (!kit().exitHandlerSet) {
        kit().exitHandlerSet = true;
        std::atexit(&closeAtExit);
    }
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
    Kit& k = kit();
    bool sent = false;
    {
        // This scope ends before the count drops, so once Shutdown sees zero, no finished flush
        // still holds a reference to the instance.
        std::shared_ptr<Instance> i;
        {
            std::lock_guard<std::mutex> lock(k.mutex);
            if (!k.instance)
                return false;
            i = k.instance;
            ++k.flushing;
        }
        sent = i->consumer->Flush();
    }
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        --k.flushing;
    }
    k.idle.notify_all();
    return sent;
}

void Sdk::Shutdown()
{
    Kit& k = kit();
    // Declared outside the lock's scope: if this is the final reference, the consumer is destroyed
    // after the mutex is released.
    std::shared_ptr<Instance> last;
    {
        std::unique_lock<std::mutex> lock(k.mutex);
        // The wait returns holding the mutex, which a flush needs to begin, so none can slip in
        // before the instance is taken.
        k.idle.wait(lock, [&k] { return k.flushing == 0; });
        last = std::move(k.instance);
    }
}

// The returned pointer keeps the consumer alive after a replacement, but calls made through it are
// not counted in flushing, so Shutdown does not wait for them.
std::shared_ptr<Consumer> Sdk::GetConsumer()
{
    const auto i = current();
    return i ? i->consumer : nullptr;
}

// Event "open" for login id "u1" at time 5 without properties gives
// {"type":"track","event":"open","time":5,"distinct_id":"u1","properties":{"$is_login_id":true}}.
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
    // Printing returns null when memory runs out; the record is then an empty string.
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(record);
    return out;
}

} // namespace sensors_analytics
