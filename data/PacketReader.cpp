/*
 * Turns a file, device or byte array into a DataPacket, choosing the reader by the first bytes.
 * The overloads taking a file name first pass openFile(), and every overload ends in readFrom(),
 * which runs the binary or XML reader and copies its outcome into the members behind the
 * accessors. Without a sink the packet is built in a local and moved out on success only; with a
 * sink the caller's packet is filled directly.
 */
#include "data/PacketReader.h"

#include "data/BinaryPacketReader.h"
#include "data/InputBuffer.h"
#include "data/XmlPacketReader.h"
#include "platform/NativePath.h"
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

} // namespace

bool PacketReader::readFrom(InputBuffer& input, DataPacket& packet, const QString& name, RowSink* sink,
                            qsizetype batchBytes)
{
    static constexpr char signature[4] = {char(0x96), char(0x19), char(0xE0), char(0xBD)};
    // Cleared first, so that a reused PacketReader does not report the previous input's error or
    // counts.
    m_errorString.clear();
    m_hadChangeLog = false;
    m_storedRowCount = 0;
    m_recordCount = 0;
    // Only looks at the bytes without advancing, so the chosen reader starts at the signature
    // itself. Input of one to three bytes fails ensure(4) and is tried as XML.
    if (input.ensure(4) && std::memcmp(input.pos(), signature, 4) == 0) {
        m_format = PacketFormat::Binary;
        BinaryPacketReader reader(input, nativePath(name));
        const bool ok = sink ? reader.read(packet, *sink, batchBytes) : reader.read(packet);
        // Copied whether or not the read succeeded, because the reader is gone after the return.
        // The XML branch copies its counts on success only, so they stay 0 after a failure.
        m_errorString = reader.errorString();
        m_hadChangeLog = reader.hadChangeLog();
        m_storedRowCount = reader.storedRowCount();
        m_recordCount = reader.recordCount();
        return ok;
    }
    if (!input.ensure(1)) {
        m_errorString = tr("Arquivo \"%1\": o arquivo está vazio.").arg(nativePath(name));
        return false;
    }
    m_format = PacketFormat::Xml;
    XmlPacketReader reader(input, nativePath(name));
    if (!reader.read(packet)) {
        m_errorString = reader.errorString();
        return false;
    }
    m_hadChangeLog = reader.hadChangeLog();
    m_storedRowCount = packet.records().rowCount();
    m_recordCount = packet.recordCount();
    return true;
}

// Gives true with file open for reading, or false with m_errorString set. The checks run from
// missing to folder to special file, so each case gets its own message before open() is tried.
bool PacketReader::openFile(const QString& fileName, QFile& file)
{
    const QFileInfo info(fileName);
    const QString shown = nativePath(fileName);
    if (!info.exists()) {
        // A name whose bytes are no valid text reaches us with replacement characters, and names no file: saying
        // that it does not exist would send the user looking for a file that is there.
        if (fileName.contains(QChar::ReplacementCharacter))
            m_errorString = tr("Arquivo \"%1\": o nome do arquivo tem bytes que não formam um texto válido "
                               "(UTF-8), e o programa não consegue abri-lo por esse nome. Renomeie o arquivo.")
                                .arg(shown);
        else
            m_errorString = tr("Arquivo \"%1\": o arquivo não existe.").arg(shown);
        return false;
    }
    // A folder is not a regular file either, so it has to be caught before the isFile() test,
    // whose message speaks of devices, pipes and sockets.
    if (info.isDir()) {
        m_errorString = tr("Arquivo \"%1\": é uma pasta, não um arquivo.").arg(shown);
        return false;
    }
    // A pipe, a device or a socket is refused before it is opened: opening a pipe nobody writes to waits forever,
    // and a device may never end.
    if (!info.isFile()) {
        m_errorString
            = tr("Arquivo \"%1\": não é um arquivo comum (é um dispositivo, um canal ou um soquete).").arg(shown);
        return false;
    }
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = tr("Arquivo \"%1\": não foi possível abrir o arquivo para leitura (%2).")
                            .arg(shown, systemErrorText(file));
        return false;
    }
    return true;
}

bool PacketReader::read(const QString& fileName, DataPacket& packet)
{
    QFile file;
    // The file stays open until this function returns, which covers the whole read; a failed
    // openFile() skips the read and leaves packet as it was.
    return openFile(fileName, file) && read(&file, packet, fileName);
}

bool PacketReader::read(const QString& fileName, DataPacket& packet, RowSink& sink, qsizetype batchBytes)
{
    QFile file;
    if (!openFile(fileName, file))
        return false;
    // The buffer keeps a pointer to file, so file is declared first and destroyed last. No local
    // packet stands in between: what the reader has put into packet stays there even when the read
    // fails.
    InputBuffer input(&file);
    return readFrom(input, packet, fileName, &sink, batchBytes);
}

bool PacketReader::read(QIODevice* device, DataPacket& packet, const QString& name)
{
    InputBuffer input(device);
    // Read into a local so that bad input leaves the caller's packet untouched, however far the
    // reader got.
    DataPacket result;
    if (!readFrom(input, result, name, nullptr, 0))
        return false;
    packet = std::move(result);
    return true;
}

bool PacketReader::read(const QByteArray& bytes, DataPacket& packet, const QString& name)
{
    // Uses the array's memory in place, which holds because bytes outlives this call.
    InputBuffer input(bytes);
    DataPacket result;
    if (!readFrom(input, result, name, nullptr, 0))
        return false;
    packet = std::move(result);
    return true;
}

bool PacketReader::read(const QByteArray& bytes, DataPacket& packet, const QString& name, RowSink& sink,
                        qsizetype batchBytes)
{
    InputBuffer input(bytes);
    return readFrom(input, packet, name, &sink, batchBytes);
}
