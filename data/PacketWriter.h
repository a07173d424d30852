#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes a data packet as a clean packet: every field descriptor and param as loaded, no CHANGE_LOG,
// every row in state 0. The binary form reproduces a packet read without a change log byte for byte;
// the XML form is the format's usual single-line layout with raw code page bytes and no encoding declaration.
class PacketWriter
{
public:
    // Atomic: written to a temporary file in the same folder, synced to disk and renamed over fileName
    // only when every step succeeded (SaveFile), so a failure leaves an existing file intact.
    [[nodiscard]] bool write(const QString& fileName, const DataPacket& packet, PacketFormat format);
    // name is only used in messages.
    [[nodiscard]] bool write(QIODevice* device, const DataPacket& packet, PacketFormat format, const QString& name);
    [[nodiscard]] bool write(QByteArray& bytes, const DataPacket& packet, PacketFormat format);

    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};
