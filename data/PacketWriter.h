#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"

#include <QByteArray>
#include <QString>

class PacketReader;
class QIODevice;

// Writes a data packet as it is kept: every field descriptor and param as loaded, the stored rows with their states
// and the change log (DataPacket::merged() gives a clean packet to write instead). The binary form reproduces a packet
// read byte for byte; the XML form is the format's usual single-line layout with raw code page bytes and no encoding
// declaration.
class PacketWriter
{
public:
    // Atomic: written to a temporary file in the same folder, synced to disk and renamed over fileName
    // only when every step succeeded (SaveFile), so a failure leaves an existing file intact.
    [[nodiscard]] bool write(const QString& fileName, const DataPacket& packet, PacketFormat format);
    // name is only used in messages.
    [[nodiscard]] bool write(QIODevice* device, const DataPacket& packet, PacketFormat format, const QString& name);
    [[nodiscard]] bool write(QByteArray& bytes, const DataPacket& packet, PacketFormat format);
    // Reads fileName with reader and writes its packet to target in the binary form, stored rows and change log as
    // they are. A binary file is not held in memory: its rows are checked as reading checks them and go across in
    // batches as the bytes they were read from (PacketReader::read with a sink), which is what write() would give for
    // them, byte for byte. target is replaced (atomically, as by write()) only when the input passed every check of
    // reading. head receives the header, fields and params (an XML file's rows too); reader tells the counts.
    // False: errorString() gives the input's fault or the output's.
    [[nodiscard]] bool copyAsBinary(const QString& fileName, PacketReader& reader, const QString& target,
                                    DataPacket& head, qsizetype batchBytes);
    // The same from bytes to bytes; name is only used in messages.
    [[nodiscard]] bool copyAsBinary(const QByteArray& input, const QString& name, PacketReader& reader,
                                    QByteArray& output, DataPacket& head, qsizetype batchBytes);

    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};
