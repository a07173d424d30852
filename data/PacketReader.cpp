#include "data/PacketReader.h"

#include "data/BinaryPacketReader.h"
#include "data/InputBuffer.h"
#include "data/XmlPacketReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PacketReader", text);
}

bool readFrom(InputBuffer& input, DataPacket& packet, const QString& name, PacketFormat& format, bool& changeLog,
              QString& error)
{
    static constexpr char signature[4] = {char(0x96), char(0x19), char(0xE0), char(0xBD)};
    if (input.ensure(4) && std::memcmp(input.pos(), signature, 4) == 0) {
        format = PacketFormat::Binary;
        BinaryPacketReader reader(input, name);
        const bool ok = reader.read(packet);
        error = reader.errorString();
        changeLog = reader.hadChangeLog();
        return ok;
    }
    if (!input.ensure(1)) {
        error = tr("Arquivo \"%1\": o arquivo está vazio.").arg(name);
        return false;
    }
    format = PacketFormat::Xml;
    XmlPacketReader reader(input, name);
    const bool ok = reader.read(packet);
    error = reader.errorString();
    changeLog = reader.hadChangeLog();
    return ok;
}

} // namespace

bool PacketReader::read(const QString& fileName, DataPacket& packet)
{
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (!info.exists()) {
        m_errorString = tr("Arquivo \"%1\": o arquivo não existe.").arg(fileName);
        return false;
    }
    if (info.isDir()) {
        m_errorString = tr("Arquivo \"%1\": é uma pasta, não um arquivo.").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = tr("Arquivo \"%1\": não foi possível abrir o arquivo para leitura (%2).")
                            .arg(fileName, file.errorString());
        return false;
    }
    return read(&file, packet, fileName);
}

bool PacketReader::read(QIODevice* device, DataPacket& packet, const QString& name)
{
    InputBuffer input(device);
    m_errorString.clear();
    m_hadChangeLog = false;
    DataPacket result;
    if (!readFrom(input, result, name, m_format, m_hadChangeLog, m_errorString))
        return false;
    packet = std::move(result);
    return true;
}

bool PacketReader::read(const QByteArray& bytes, DataPacket& packet, const QString& name)
{
    InputBuffer input(bytes);
    m_errorString.clear();
    m_hadChangeLog = false;
    DataPacket result;
    if (!readFrom(input, result, name, m_format, m_hadChangeLog, m_errorString))
        return false;
    packet = std::move(result);
    return true;
}
