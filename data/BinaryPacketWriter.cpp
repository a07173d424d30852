/*
 * Serialises a packet to its binary form: header, field descriptors, packet params, then the
 * stored rows. The descriptors and params are encoded in memory first, because the header that
 * precedes them holds the offset at which the rows start. writeHead() also leaves in m_kinds a
 * plan of how each column is written, and writeRows() follows that plan, so the head has to be
 * written before the rows. A refusal returns false with a Portuguese reason in m_error, and
 * write() ends by flushing the buffer.
 */
#include "data/BinaryPacketWriter.h"

#include "data/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr quint32 signature = 0xBDE01996;
// The sum of what writeHead() puts in the header: 4+2+2+4+2+4+4+2 bytes. It must change along with
// those puts, since the data offset is counted from it.
constexpr quint32 headerBytes = 24;
constexpr quint32 flagDataOffset = 2;

// Copies the value's memory as it stands, so the little-endian file form relies on a little-endian
// host. Callers name T explicitly, because T alone fixes how many bytes go out.
template<typename T>
void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Whether the param's bytes are what its size and type announce, so that the reader finds the next item where
// it is. A param built elsewhere (from XML, by code) that does not is refused rather than saved as a broken file.
bool encodesItself(const PacketParam& p)
{
    const qsizetype bytes = p.data.size();
    // An array is a four-byte count and then its elements: size 4 and count 3 need 4 + 12 = 16
    // bytes. The product is taken in 64 bits so that a huge count cannot wrap round to a matching
    // length.
    if (p.type & PacketType::Array) {
        quint32 count = 0;
        if (bytes < 4)
            return false;
        std::memcpy(&count, p.data.constData(), 4);
        return bytes == 4 + qint64(count) * p.size;
    }
    // Here size is the width of the length prefix, not of the value: size 2 with a prefix of 5
    // needs 7 bytes in all.
    if (p.type & PacketType::Varying) {
        if ((p.size != 1 && p.size != 2 && p.size != 4) || bytes < p.size)
            return false;
        quint32 length = 0;
        std::memcpy(&length, p.data.constData(), p.size); // little-endian, as the whole format
        return bytes == p.size + qint64(length);
    }
    return bytes == p.size;
}

} // namespace

BinaryPacketWriter::BinaryPacketWriter(OutputBuffer& out)
    : m_out(out)
{
}

bool BinaryPacketWriter::writeParam(QByteArray& out, const PacketParam& param)
{
    // The name's length goes out in one byte. Both checks come before the first append, so a
    // refused param adds nothing to out.
    if (param.name.size() > 255) {
        m_error = QStringLiteral("o nome do parâmetro \"%1\" passa de 255 bytes.")
                      .arg(QString::fromLatin1(param.name.left(40)));
        return false;
    }
    if (!encodesItself(param)) {
        m_error
            = QStringLiteral("o parâmetro \"%1\" não tem o tamanho que o seu tipo anuncia; o arquivo não foi gravado.")
                  .arg(QString::fromLatin1(param.name.left(40)));
        return false;
    }
    out.append(char(param.name.size()));
    out.append(param.name);
    put<quint16>(out, param.size);
    put<quint16>(out, param.type);
    out.append(param.data);
    return true;
}

bool BinaryPacketWriter::write(const DataPacket& packet)
{
    // The head announces the stored rows, superseded versions and deleted ones included, because
    // writeRows() writes every one of them. Announcing the number of records instead would leave a
    // reader out of step.
    if (!writeHead(packet, packet.records().rowCount()) || !writeRows(packet))
        return false;
    if (!m_out.flush()) {
        m_error = QStringLiteral("falha ao gravar.");
        return false;
    }
    return true;
}

bool BinaryPacketWriter::writeHead(const DataPacket& packet, int rowCount)
{
    const QList<PacketField>& fields = packet.fields();
    const RecordStore& store = packet.records();
    if (fields.size() > 0xFFFF) {
        m_error = QStringLiteral("o pacote tem campos demais (%1).").arg(fields.size());
        return false;
    }

    QByteArray meta;
    for (const PacketField& f : fields) {
        if (f.name.size() > 255) {
            m_error = QStringLiteral("o nome do campo \"%1\" passa de 255 bytes.")
                          .arg(QString::fromLatin1(f.name.left(40)));
            return false;
        }
        meta.append(char(f.name.size()));
        meta.append(f.name);
        put<quint16>(meta, f.size);
        put<quint16>(meta, f.type);
        put<quint16>(meta, f.attrs);
        put<quint16>(meta, quint16(f.params.size()));
        for (const PacketParam& p : f.params) {
            if (!writeParam(meta, p))
                return false;
        }
    }
    put<quint16>(meta, quint16(packet.params().size()));
    for (const PacketParam& p : packet.params()) {
        if (!writeParam(meta, p))
            return false;
    }

    quint32 flags = packet.headerFlags();
    // Rows start right after the params: 1000 bytes of meta give 1024. From 65512 bytes on the
    // offset no longer fits its two-byte field, so the flag is cleared and the field is zero;
    // otherwise the packet's own flags go out unchanged.
    const quint32 dataOffset = headerBytes + quint32(meta.size());
    quint16 offsetField = quint16(dataOffset);
    if (dataOffset > 0xFFFF) {
        flags &= ~flagDataOffset;
        offsetField = 0;
    }
    QByteArray header;
    put<quint32>(header, signature);
    put<quint16>(header, packet.version());
    put<quint16>(header, packet.minorVersion());
    put<quint32>(header, headerBytes);
    put<quint16>(header, quint16(fields.size()));
    put<quint32>(header, quint32(rowCount));
    put<quint32>(header, flags);
    put<quint16>(header, offsetField);
    m_out.append(header);
    m_out.append(meta);

    // Rebuilt for each head, one entry per field in field order, as writeRows() indexes it by
    // column. For arena columns size comes from the descriptor: the padded length of a fixed
    // value, or the prefix width of a varying one.
    m_kinds.clear();
    m_kinds.reserve(size_t(fields.size()));
    for (int c = 0; c < int(fields.size()); ++c) {
        const RecordStore::Column& column = store.column(c);
        const PacketField& f = fields[c];
        if (column.pseudo)
            m_kinds.push_back({Kind::None, 0, 0});
        else if (!column.arena)
            m_kinds.push_back({Kind::Slot, column.size, column.slotOffset});
        else
            m_kinds.push_back({f.isVarying() ? Kind::VaryingArena : Kind::FixedArena, f.size, column.slotOffset});
    }
    return true;
}

bool BinaryPacketWriter::writeRows(const DataPacket& packet)
{
    const QList<PacketField>& fields = packet.fields();
    const RecordStore& store = packet.records();
    const int columns = int(m_kinds.size());
    const int bitmapBytes = store.bitmapBytes();
    // Scratch space for one packed row, reused from row to row to spare an allocation each time.
    std::vector<uchar> full(size_t(store.rowBytes()));
    static constexpr char zeros[64] = {};
    for (int r = 0; r < store.rowCount(); ++r) {
        // The statuses as stored: a "not changed" value of a change-log version is written as such. A value
        // stored as a value is the one seen, read straight from the row's slots (a packed row is laid out whole).
        const uchar* bitmap = store.storedBitmap(r);
        const uchar* row = store.rowData(r);
        if (store.isPacked(r)) {
            store.copyFull(r, full.data());
            row = full.data();
        }
        m_out.append(char(packet.rowState(r)));
        m_out.append(reinterpret_cast<const char*>(bitmap), bitmapBytes);
        for (int c = 0; c < columns; ++c) {
            // Two status bits per column, four columns to a byte: column 5 is in byte 1 at shift
            // 2. A status other than 0 is fully told by the bitmap, so no value bytes follow for
            // it.
            if (((bitmap[c >> 2] >> ((c & 3) * 2)) & 3) != 0)
                continue;
            const Kind& k = m_kinds[size_t(c)];
            if (k.kind == Kind::Slot) {
                m_out.append(reinterpret_cast<const char*>(row + k.slot), k.size);
                continue;
            }
            if (k.kind == Kind::None)
                continue;
            // The row begins with a bitmap of its own, which can differ from the stored one. When
            // it does not say value, the slot is not followed and an empty value is written.
            const QByteArrayView value
                = ((row[c >> 2] >> ((c & 3) * 2)) & 3) == 0 ? store.arenaBytes(row + k.slot) : QByteArrayView();
            if (k.kind == Kind::FixedArena) {
                // Fixed values fill exactly k.size bytes, cut or padded with zeros. A 10-byte
                // value in a field of 100 needs 90 zeros, written as 64 and then 26.
                const qsizetype kept = std::min<qsizetype>(value.size(), k.size);
                m_out.append(value.data(), kept);
                for (qsizetype pad = k.size - kept; pad > 0; pad -= qsizetype(sizeof zeros))
                    m_out.append(zeros, std::min<qsizetype>(pad, qsizetype(sizeof zeros)));
                continue;
            }
            const qsizetype length = value.size();
            // A length too large for its prefix would be cut, and the reader would lose its place.
            // By now the head and earlier rows have gone to the buffer, so after a false the
            // output is not a whole packet.
            if ((k.size == 1 && length > 0xFF) || (k.size == 2 && length > 0xFFFF)) {
                m_error
                    = QStringLiteral("o valor do campo \"%1\" no registro %2 é longo demais (%3 bytes) para o campo.")
                          .arg(CodePage::decode(packet.codePage(), fields[c].name))
                          .arg(r + 1)
                          .arg(length);
                return false;
            }
            if (k.size == 1)
                m_out.appendValue<quint8>(quint8(length));
            else if (k.size == 2)
                m_out.appendValue<quint16>(quint16(length));
            else
                m_out.appendValue<quint32>(quint32(length));
            m_out.append(value);
        }
    }
    return true;
}
