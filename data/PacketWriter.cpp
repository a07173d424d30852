#include "data/PacketWriter.h"

#include "data/BinaryPacketWriter.h"
#include "data/OutputBuffer.h"
#include "data/SaveFile.h"
#include "data/XmlPacketWriter.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PacketWriter", text);
}

bool writeTo(OutputBuffer& out, const DataPacket& packet, PacketFormat format, QString& error)
{
    if (format == PacketFormat::Binary) {
        BinaryPacketWriter writer(out);
        const bool ok = writer.write(packet);
        error = writer.errorString();
        return ok;
    }
    XmlPacketWriter writer(out);
    const bool ok = writer.write(packet);
    error = writer.errorString();
    return ok;
}

} // namespace

bool PacketWriter::write(const QString& fileName, const DataPacket& packet, PacketFormat format)
{
    SaveFile file(fileName);
    if (!file.create()) {
        m_errorString = tr("Arquivo \"%1\": %2.").arg(fileName, file.errorString());
        return false;
    }
    if (!write(&file, packet, format, fileName))
        return false; // the temporary file goes with `file`; fileName is as it was
    if (!file.commit()) {
        m_errorString = tr("Arquivo \"%1\": %2.").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool PacketWriter::write(QIODevice* device, const DataPacket& packet, PacketFormat format, const QString& name)
{
    OutputBuffer out(device);
    QString error;
    if (!writeTo(out, packet, format, error)) {
        m_errorString = out.failed() ? tr("Arquivo \"%1\": falha ao gravar (%2).").arg(name, device->errorString())
                                     : tr("Arquivo \"%1\": %2").arg(name, error);
        return false;
    }
    m_errorString.clear();
    return true;
}

bool PacketWriter::write(QByteArray& bytes, const DataPacket& packet, PacketFormat format)
{
    bytes.resize(0); // keeps the capacity for the next packet
    OutputBuffer out(bytes);
    QString error;
    if (!writeTo(out, packet, format, error)) {
        m_errorString = error;
        return false;
    }
    m_errorString.clear();
    return true;
}
