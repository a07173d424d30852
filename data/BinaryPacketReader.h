#pragma once

#include "data/DataPacket.h"
#include "data/InputBuffer.h"
#include "data/RowSink.h"

#include <QString>

#include <vector>

// The binary form. Every count and length is checked against the bytes that remain before anything is
// allocated for it, so a hostile header cannot make the reader reserve more than the file could hold.
class BinaryPacketReader
{
public:
    BinaryPacketReader(InputBuffer& input, const QString& name);

    [[nodiscard]] bool read(DataPacket& packet);
    // As read(), but packet keeps no rows: they go to sink in batches of about batchBytes, each as the bytes it was
    // read from. Every check of read() is made, the change log's included, so a false after some batches were taken
    // means the input is bad (or the sink refused: then errorString() is the sink's).
    [[nodiscard]] bool read(DataPacket& packet, RowSink& sink, qsizetype batchBytes);
    bool hadChangeLog() const { return m_hadChangeLog; }
    int storedRowCount() const { return m_storedRowCount; } // of the packet read
    int recordCount() const { return m_recordCount; } // of the packet read, also when its rows went to a sink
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
    RowSink* m_sink = nullptr;
    qsizetype m_batchBytes = 0;
    int m_storedRowCount = 0;
    int m_recordCount = 0;
};
