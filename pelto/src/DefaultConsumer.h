#pragma once
#include "Consumer.h"

namespace sensors_analytics {

// The program's consumer: a failed batch goes back to the queue with each record's age in milliseconds
// under "num2" in its properties, so the collector can tell when it really happened.
class DefaultConsumer : public Consumer
{
public:
    explicit DefaultConsumer(const ConsumerOptions& options);

    bool FlushPart(std::size_t partSize, bool dropFailed) override;

    // Stamps "num2" = now - "time" into every record older than now, in order; stops at the first record
    // that cannot be stamped (the rest stay as they are).
    static void StampAges(std::vector<std::string>& records, long long nowMs);
};

} // namespace sensors_analytics
