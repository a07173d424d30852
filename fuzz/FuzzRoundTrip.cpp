#include "fuzz/FuzzRoundTrip.h"

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"

namespace FuzzRoundTrip {
namespace {

QString writeAndReread(const DataPacket& packet, PacketFormat format)
{
    const QString form = format == PacketFormat::Binary ? QStringLiteral("binary") : QStringLiteral("xml");
    PacketWriter writer;
    QByteArray written;
    if (!writer.write(written, packet, format))
        return form + QStringLiteral(": write: ") + writer.errorString();

    DataPacket again;
    PacketReader reader;
    if (!reader.read(written, again, QStringLiteral("written")))
        return form + QStringLiteral(": re-read: ") + reader.errorString();
    if (reader.format() != format)
        return form + QStringLiteral(": re-read as the other form");
    if (again.fields().size() != packet.fields().size())
        return form + QStringLiteral(": field count %1 -> %2").arg(packet.fields().size()).arg(again.fields().size());
    // The XML form of a packet with a field named RowState holds the current view alone, without the log.
    const auto paramsBesidesLog = [](const DataPacket& p) { return p.params().size() - (p.hasChangeLog() ? 1 : 0); };
    if (paramsBesidesLog(again) != paramsBesidesLog(packet))
        return form + QStringLiteral(": param count %1 -> %2").arg(packet.params().size()).arg(again.params().size());
    if (again.recordCount() != packet.recordCount())
        return form + QStringLiteral(": record count %1 -> %2").arg(packet.recordCount()).arg(again.recordCount());

    if (format == PacketFormat::Binary) {
        QByteArray rewritten;
        if (!writer.write(rewritten, again, format))
            return form + QStringLiteral(": second write: ") + writer.errorString();
        if (rewritten != written)
            return form
                + QStringLiteral(": second write differs (%1 -> %2 bytes)").arg(written.size()).arg(rewritten.size());
    }
    return {};
}

} // namespace

bool isBinary(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromHex("9619e0bd"));
}

QString problem(const QByteArray& bytes)
{
    DataPacket packet;
    PacketReader reader;
    if (!reader.read(bytes, packet, QStringLiteral("fuzz")))
        return reader.errorString().isEmpty() ? QStringLiteral("read failed without a message") : QString();
    // Packets with nested tables are refused by the dataset, not by the reader; they still must round-trip.
    // FUZZ_SAME_FORM=1 leaves out the other form, so that a known fault there does not stop the search.
    static const bool sameFormOnly = qEnvironmentVariableIntValue("FUZZ_SAME_FORM") == 1;
    QString found;
    for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml}) {
        if (found.isEmpty() && (!sameFormOnly || format == reader.format()))
            found = writeAndReread(packet, format);
    }
    return found;
}

} // namespace FuzzRoundTrip
