#include "fuzz/FuzzRoundTrip.h"

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"

#include <algorithm>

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

    // The same values: every param's text (or, for one the XML form keeps as bytes, its bytes), and every record's
    // values as the XML form gives them.
    for (const PacketParam& param : packet.params()) {
        // The change log's row numbers follow the rows the writer stores; the records are compared below.
        if (param.name == "CHANGE_LOG")
            continue;
        const auto same = [&param](const PacketParam& other) {
            const auto bytes
                = [](const PacketParam& p) { return (p.type & PacketType::Varying) ? p.data.mid(p.size) : p.data; };
            return other.name == param.name && (other.xmlText() == param.xmlText() || bytes(other) == bytes(param));
        };
        if (std::none_of(again.params().cbegin(), again.params().cend(), same))
            return form
                + QStringLiteral(": param \"%1\" read back with another value (%2)")
                      .arg(QString::fromLatin1(param.name), param.xmlText().left(40));
    }
    const RecordStore& before = packet.records();
    const RecordStore& after = again.records();
    for (int r = 0; r < before.rowCount(); ++r) {
        for (int c = 0; c < packet.fields().size(); ++c) {
            // "Not changed" (a change-log row's value that stands for the version it replaces) has no XML form:
            // the writer puts that value itself.
            if (before.column(c).pseudo
                || (format == PacketFormat::Xml && before.status(r, c) == RecordStore::Status::Blank))
                continue;
            // Doubles go through 16 digits in XML: their text must hold, any other value exactly.
            const FieldType type = packet.fieldType(c);
            const bool floating = type == FieldType::Float || type == FieldType::Currency || type == FieldType::Single;
            if (before.isNull(r, c) != after.isNull(r, c) || packet.xmlText(r, c) != again.xmlText(r, c)
                || (!floating && packet.value(r, c) != again.value(r, c)))
                return form
                    + QStringLiteral(": record %1, field %2: \"%3\" -> \"%4\"")
                          .arg(r + 1)
                          .arg(c + 1)
                          .arg(QString::fromLatin1(packet.xmlText(r, c).left(40)),
                               QString::fromLatin1(again.xmlText(r, c).left(40)));
        }
    }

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

// A binary packet also goes through the copy that checks its rows and passes them on as they were read
// (PacketWriter::copyAsBinary), a row at a time so that every hand-over is used: it must refuse what reading refuses,
// with the same message, and otherwise give the bytes the writer gives for the packet read whole.
QString copyProblem(const QByteArray& bytes, const PacketReader& whole, bool readOk, const DataPacket& packet)
{
    PacketWriter writer;
    PacketReader reader;
    DataPacket head;
    QByteArray copied;
    const bool copyOk = writer.copyAsBinary(bytes, QStringLiteral("fuzz"), reader, copied, head, 1);
    if (!readOk) {
        if (copyOk)
            return QStringLiteral("copy: accepted what reading refuses (%1)").arg(whole.errorString());
        if (writer.errorString() != whole.errorString())
            return QStringLiteral("copy: refused as \"%1\", reading as \"%2\"")
                .arg(writer.errorString(), whole.errorString());
        return {};
    }
    if (!copyOk)
        return QStringLiteral("copy: refused what reading accepts: ") + writer.errorString();
    if (reader.recordCount() != packet.recordCount() || reader.storedRowCount() != packet.records().rowCount())
        return QStringLiteral("copy: counts differ");
    QByteArray written;
    if (!writer.write(written, packet, PacketFormat::Binary))
        return QStringLiteral("copy: write: ") + writer.errorString();
    if (copied != written)
        return QStringLiteral("copy: differs from the written packet (%1 -> %2 bytes)")
            .arg(written.size())
            .arg(copied.size());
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
    const bool readOk = reader.read(bytes, packet, QStringLiteral("fuzz"));
    if (!readOk && reader.errorString().isEmpty())
        return QStringLiteral("read failed without a message");
    if (isBinary(bytes)) {
        if (const QString found = copyProblem(bytes, reader, readOk, packet); !found.isEmpty())
            return found;
    }
    if (!readOk)
        return {};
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
