#include "data/PacketReader.h"

#include "data/BinaryPacketReader.h"
#include "data/InputBuffer.h"
#include "data/XmlPacketReader.h"
#include "platform/SystemError.h"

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
        // A name whose bytes are no valid text reaches us with replacement characters, and names no file: saying
        // that it does not exist would send the user looking for a file that is there.
        if (fileName.contains(QChar::ReplacementCharacter))
            m_errorString = tr("Arquivo \"%1\": o nome do arquivo tem bytes que não formam um texto válido "
                               "(UTF-8), e o programa não consegue abri-lo por esse nome. Renomeie o arquivo.")
                                .arg(fileName);
        else
            m_errorString = tr("Arquivo \"%1\": o arquivo não existe.").arg(fileName);
        return false;
    }
    if (info.isDir()) {
        m_errorString = tr("Arquivo \"%1\": é uma pasta, não um arquivo.").arg(fileName);
        return false;
    }
    // A pipe, a device or a socket is refused before it is opened: opening a pipe nobody writes to waits forever,
    // and a device may never end.
    if (!info.isFile()) {
        m_errorString
            = tr("Arquivo \"%1\": não é um arquivo comum (é um dispositivo, um canal ou um soquete).").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = tr("Arquivo \"%1\": não foi possível abrir o arquivo para leitura (%2).")
                            .arg(fileName, systemErrorText(file));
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
