#pragma once

#include "data/DataPacket.h"
#include "data/InputBuffer.h"

#include <QString>

#include <vector>

// The binary form. Every count and length is checked against the bytes that remain before anything is
// allocated for it, so a hostile header cannot make the reader reserve more than the file could hold.
class BinaryPacketReader
{
public:
    BinaryPacketReader(InputBuffer& input, const QString& name);

    [[nodiscard]] bool read(DataPacket& packet);
    bool hadChangeLog() const { return m_hadChangeLog; }
    QString errorString() const { return m_error; }

private:
    bool fail(qint64 offset, const QString& message);
    bool truncated(const QString& what);
    bool readParam(PacketParam& param, const QString& owner);
    bool readFields(quint16 columnCount, QList<PacketField>& fields);
    bool readRows(DataPacket& packet, quint32 rowCount, std::vector<quint8>& rowStates);
    QString text(const QByteArray& bytes) const;
    bool keepsParamText(const PacketParam& param) const;

    InputBuffer& m_in;
    QString m_name;
    QString m_error;
    bool m_hadChangeLog = false;
    int m_codePage = 1252;
};
