#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/RowSink.h"

#include <QByteArray>
#include <QString>

class InputBuffer;
class QFile;
class QIODevice;

// Reads a data packet in either form; the form is told by the content (the binary signature,
// otherwise XML), never by the file name. A change log is resolved into the current view.
// Bad input of any kind gives false and a Portuguese errorString() naming the file and the
// byte offset (binary) or line (XML); memory stays bounded by the size of the input.
class PacketReader
{
public:
    [[nodiscard]] bool read(const QString& fileName, DataPacket& packet);
    // name is only used in messages.
    [[nodiscard]] bool read(QIODevice* device, DataPacket& packet, const QString& name);
    [[nodiscard]] bool read(const QByteArray& bytes, DataPacket& packet, const QString& name);
    // As read(fileName, packet), but a binary file's stored rows go to sink in batches of about batchBytes as they
    // are read and checked, and packet keeps only the header, fields and params. Every check of reading is made; a
    // sink may have taken rows of a file that then turns out bad. An XML file (format()) is read whole into packet
    // and the sink is not called: that form tells how many rows it holds only at its end.
    [[nodiscard]] bool read(const QString& fileName, DataPacket& packet, RowSink& sink,
                            qsizetype batchBytes = defaultBatchBytes);
    [[nodiscard]] bool read(const QByteArray& bytes, DataPacket& packet, const QString& name, RowSink& sink,
                            qsizetype batchBytes = defaultBatchBytes);
    static constexpr qsizetype defaultBatchBytes = qsizetype(1) << 20;

    PacketFormat format() const { return m_format; } // of the last input read
    bool hadChangeLog() const { return m_hadChangeLog; }
    int storedRowCount() const { return m_storedRowCount; } // of the last packet read, its change log's rows included
    int recordCount() const { return m_recordCount; } // of the last packet read, also when its rows went to a sink
    QString errorString() const { return m_errorString; }

private:
    [[nodiscard]] bool openFile(const QString& fileName, QFile& file);
    [[nodiscard]] bool readFrom(InputBuffer& input, DataPacket& packet, const QString& name, RowSink* sink,
                                qsizetype batchBytes);

    PacketFormat m_format = PacketFormat::Binary;
    bool m_hadChangeLog = false;
    int m_storedRowCount = 0;
    int m_recordCount = 0;
    QString m_errorString;
};
