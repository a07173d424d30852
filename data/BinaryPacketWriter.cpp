#include "data/BinaryPacketWriter.h"

#include "data/CodePage.h"

#include <QCoreApplication>

#include <cstring>

namespace {

constexpr quint32 signature = 0xBDE01996;
constexpr quint32 headerBytes = 24;
constexpr quint32 flagDataOffset = 2;

template<typename T>
void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("PacketWriter", text);
}

// Whether the param's bytes are what its size and type announce, so that the reader finds the next item where
// it is. A param built elsewhere (from XML, by code) that does not is refused rather than saved as a broken file.
bool encodesItself(const PacketParam& p)
{
    const qsizetype bytes = p.data.size();
    if (p.type & PacketType::Array) {
        quint32 count = 0;
        if (bytes < 4)
            return false;
        std::memcpy(&count, p.data.constData(), 4);
        return bytes == 4 + qint64(count) * p.size;
    }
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
    if (param.name.size() > 255) {
        m_error = tr("o nome do parâmetro \"%1\" passa de 255 bytes.").arg(QString::fromLatin1(param.name.left(40)));
        return false;
    }
    if (!encodesItself(param)) {
        m_error = tr("o parâmetro \"%1\" não tem o tamanho que o seu tipo anuncia; o arquivo não foi gravado.")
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
    const QList<PacketField>& fields = packet.fields();
    const RecordStore& store = packet.records();
    if (fields.size() > 0xFFFF) {
        m_error = tr("o pacote tem campos demais (%1).").arg(fields.size());
        return false;
    }

    QByteArray meta;
    for (const PacketField& f : fields) {
        if (f.name.size() > 255) {
            m_error = tr("o nome do campo \"%1\" passa de 255 bytes.").arg(QString::fromLatin1(f.name.left(40)));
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
    put<quint32>(header, quint32(store.rowCount()));
    put<quint32>(header, flags);
    put<quint16>(header, offsetField);
    m_out.append(header);
    m_out.append(meta);

    const int columns = int(fields.size());
    const int bitmapBytes = store.bitmapBytes();
    for (int r = 0; r < store.rowCount(); ++r) {
        // The statuses as stored: a "not changed" value of a change-log version is written as such.
        const uchar* bitmap = store.storedBitmap(r);
        m_out.append(char(packet.rowState(r)));
        m_out.append(reinterpret_cast<const char*>(bitmap), bitmapBytes);
        for (int c = 0; c < columns; ++c) {
            if (((bitmap[c >> 2] >> ((c & 3) * 2)) & 3) != 0)
                continue;
            const RecordStore::Column& column = store.column(c);
            if (column.pseudo)
                continue;
            if (!column.arena) {
                m_out.append(reinterpret_cast<const char*>(store.fixedValue(r, c)), column.size);
                continue;
            }
            const PacketField& f = fields[c];
            const QByteArrayView value = store.bytes(r, c);
            if (!f.isVarying()) {
                QByteArray fixed = value.toByteArray();
                fixed.resize(f.size, '\0');
                m_out.append(fixed);
                continue;
            }
            const qsizetype length = value.size();
            if ((f.size == 1 && length > 0xFF) || (f.size == 2 && length > 0xFFFF)) {
                m_error = tr("o valor do campo \"%1\" no registro %2 é longo demais (%3 bytes) para o campo.")
                              .arg(CodePage::decode(packet.codePage(), f.name))
                              .arg(r + 1)
                              .arg(length);
                return false;
            }
            if (f.size == 1)
                m_out.appendValue<quint8>(quint8(length));
            else if (f.size == 2)
                m_out.appendValue<quint16>(quint16(length));
            else
                m_out.appendValue<quint32>(quint32(length));
            m_out.append(value);
        }
    }
    if (!m_out.flush()) {
        m_error = tr("falha ao gravar.");
        return false;
    }
    return true;
}
