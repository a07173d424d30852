#pragma once

#include "data/DataPacket.h"
#include "data/OutputBuffer.h"

#include <QString>

#include <vector>

// The binary form: descriptors and params copied as they are kept, every stored row with its state and the
// statuses as stored.
class BinaryPacketWriter
{
public:
    explicit BinaryPacketWriter(OutputBuffer& out);
    [[nodiscard]] bool write(const DataPacket& packet);
    // The header, field descriptors and params of packet, announcing rowCount stored rows: what write() puts before
    // the rows, for rows that come from elsewhere (RowSink). The output is not flushed.
    [[nodiscard]] bool writeHead(const DataPacket& packet, int rowCount);
    QString errorString() const { return m_error; } // without the file name

private:
    [[nodiscard]] bool writeParam(QByteArray& out, const PacketParam& param); // false: m_error says why
    [[nodiscard]] bool writeRows(const DataPacket& packet);

    // Per column: how its value is written, worked out once by writeHead().
    struct Kind
    {
        enum
        {
            None,
            Slot,
            FixedArena,
            VaryingArena
        } kind;
        int size;
        int slot;
    };

    OutputBuffer& m_out;
    QString m_error;
    std::vector<Kind> m_kinds;
};
