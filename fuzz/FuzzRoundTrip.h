#pragma once

#include <QByteArray>
#include <QString>

// The check every packet fuzzer runs on its input, and the crash replay test with it: reading must either
// fail with a message or succeed; a packet that was read must write in both forms, and each written packet
// must read back with the same fields, params and records; the binary form must come back byte for byte
// when written again. A binary input must also copy (rows checked and passed on as read) exactly as it reads and
// writes.
namespace FuzzRoundTrip {

// Empty when the input passes, otherwise what went wrong. With FUZZ_SAME_FORM=1 in the environment a packet is
// written back only in the form it was read in.
QString problem(const QByteArray& bytes);

bool isBinary(const QByteArray& bytes); // starts with the binary signature

} // namespace FuzzRoundTrip
