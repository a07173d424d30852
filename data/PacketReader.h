#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"

#include <QByteArray>
#include <QString>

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

    PacketFormat format() const { return m_format; } // of the last input read
    bool hadChangeLog() const { return m_hadChangeLog; }
    QString errorString() const { return m_errorString; }

private:
    PacketFormat m_format = PacketFormat::Binary;
    bool m_hadChangeLog = false;
    QString m_errorString;
};
