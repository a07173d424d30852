#include "fuzz/FuzzRoundTrip.h"

#include <cstddef>
#include <cstdint>

// The binary reader: inputs without the binary signature belong to the XML target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FuzzRoundTrip::isBinary(bytes))
        return -1;
    FuzzRoundTrip::check(bytes);
    return 0;
}
