#pragma once

#include "data/DataPacket.h"
#include "data/OutputBuffer.h"

#include <QString>

// The binary form: descriptors and params copied as they are kept, rows as plain (state 0) rows.
class BinaryPacketWriter
{
public:
    explicit BinaryPacketWriter(OutputBuffer& out);
    [[nodiscard]] bool write(const DataPacket& packet);
    QString errorString() const { return m_error; } // without the file name

private:
    [[nodiscard]] bool writeParam(QByteArray& out, const PacketParam& param); // false: m_error says why

    OutputBuffer& m_out;
    QString m_error;
};
