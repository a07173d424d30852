#include "fuzz/FuzzRoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The XML reader: inputs of the other form belong to the binary target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (FuzzRoundTrip::isBinary(bytes))
        return -1;
    const QString problem = FuzzRoundTrip::problem(bytes);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "round-trip failed: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
