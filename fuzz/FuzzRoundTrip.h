#pragma once

#include "data/ClientDataSet.h"

#include <QByteArray>

// The check every packet fuzzer runs on its input: reading must either fail with a message or succeed;
// a packet that was read must write in both forms, and each written packet must read back with the same
// fields and records; the binary form must come back byte for byte when written again.
// Any breach aborts, so that libFuzzer keeps the input.
namespace FuzzRoundTrip {

void check(const QByteArray& bytes);

bool isBinary(const QByteArray& bytes); // starts with the binary signature

} // namespace FuzzRoundTrip
