#pragma once

#include "data/DataPacket.h"

#include <QByteArrayView>
#include <QString>

// Takes the stored rows of a binary packet batch by batch as they are read and checked, when they are not to be kept
// (PacketReader::read with a sink): copying a large file then costs the memory of a batch, not of the file.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Once, before any row: the packet's header, fields and params, and how many stored rows follow.
    [[nodiscard]] virtual bool begin(const DataPacket& packet, int rowCount) = 0;
    // The next whole rows as the bytes of the binary form they were read from: state, status bitmap and values of
    // each row, in file order.
    [[nodiscard]] virtual bool take(QByteArrayView rows) = 0;
    // Why begin() or take() refused: a whole message.
    virtual QString errorString() const = 0;
};
