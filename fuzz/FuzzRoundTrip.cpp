#include "fuzz/FuzzRoundTrip.h"

#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzRoundTrip {
namespace {

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "round-trip failed: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

const char* formName(PacketFormat format)
{
    return format == PacketFormat::Binary ? "binary" : "xml";
}

void writeAndReread(const DataPacket& packet, PacketFormat format)
{
    PacketWriter writer;
    QByteArray written;
    if (!writer.write(written, packet, format))
        fail(formName(format), QStringLiteral("write: ") + writer.errorString());

    DataPacket again;
    PacketReader reader;
    if (!reader.read(written, again, QStringLiteral("written")))
        fail(formName(format), QStringLiteral("re-read: ") + reader.errorString());
    if (reader.format() != format)
        fail(formName(format), QStringLiteral("re-read as the other form"));
    if (again.fields().size() != packet.fields().size())
        fail(formName(format),
             QStringLiteral("field count %1 -> %2").arg(packet.fields().size()).arg(again.fields().size()));
    if (again.params().size() != packet.params().size())
        fail(formName(format),
             QStringLiteral("param count %1 -> %2").arg(packet.params().size()).arg(again.params().size()));
    if (again.records().rowCount() != packet.records().rowCount())
        fail(formName(format),
             QStringLiteral("row count %1 -> %2").arg(packet.records().rowCount()).arg(again.records().rowCount()));

    if (format == PacketFormat::Binary) {
        QByteArray rewritten;
        if (!writer.write(rewritten, again, format))
            fail("binary", QStringLiteral("second write: ") + writer.errorString());
        if (rewritten != written)
            fail("binary",
                 QStringLiteral("second write differs (%1 -> %2 bytes)").arg(written.size()).arg(rewritten.size()));
    }
}

} // namespace

bool isBinary(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromHex("9619e0bd"));
}

void check(const QByteArray& bytes)
{
    DataPacket packet;
    PacketReader reader;
    if (!reader.read(bytes, packet, QStringLiteral("fuzz"))) {
        if (reader.errorString().isEmpty())
            fail("read", QStringLiteral("failed without a message"));
        return;
    }
    // Packets with nested tables are refused by the dataset, not by the reader; they still must round-trip.
    writeAndReread(packet, PacketFormat::Binary);
    writeAndReread(packet, PacketFormat::Xml);
}

} // namespace FuzzRoundTrip
