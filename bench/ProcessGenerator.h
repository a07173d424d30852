#pragma once

#include "support/ProcessFileBuilder.h"

#include <QString>

// Realistic bidding process files for the benchmarks: a municipality's purchase of school meals,
// office and cleaning supplies, in lots of 50 items, with the long header texts repeated on every
// record as the public body's system writes them. The same item count always gives the same file.
namespace ProcessGenerator {

// tallyingCode "4" gives lot mode in a bidding process, "1" item mode.
ProcessFileBuilder build(int items, int lotSize = 50, const QString& tallyingCode = QStringLiteral("4"));

// "processo-<items>.KRD" (binary) or "processo-<items>.xml" in folder; false with *error on failure.
QString fileName(const QString& folder, int items, PacketFormat format);
[[nodiscard]] bool write(const QString& folder, int items, PacketFormat format, QString* error);

} // namespace ProcessGenerator
