// libFuzzer target over every classroom JSON reader: the first byte picks the reader, the rest is its input.
#include "ReaderCalls.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(quietMessages), true);
    (void)quiet;
    if (size == 0)
        return 0;
    const unsigned index = data[0] % readercalls::count();
    const QByteArray input(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const bool result = readercalls::call(index, input);
    if (index >= readercalls::firstBuilder && !result)
        std::abort();
    return 0;
}
