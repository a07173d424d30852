#pragma once

#include "data/DataPacket.h"
#include "data/OutputBuffer.h"

#include <QString>

// The XML form in the format's usual layout: one line, two blanks after the declaration, raw code page bytes and
// no encoding declaration. Only when a Unicode text holds characters the code page lacks is the whole
// document written as UTF-8 with encoding="UTF-8", so that nothing is lost.
class XmlPacketWriter
{
public:
    explicit XmlPacketWriter(OutputBuffer& out);
    [[nodiscard]] bool write(const DataPacket& packet);
    QString errorString() const { return m_error; } // without the file name

private:
    void writeField(const DataPacket& packet, int column, QList<bool>& done);
    void writeParamElement(const PacketParam& param);
    void escape(QByteArrayView text);
    QByteArray documentText(QByteArrayView packetBytes) const;

    OutputBuffer& m_out;
    QString m_error;
    bool m_utf8 = false;
    int m_codePage = 1252;
    QList<QByteArray> m_attrNames; // per field, unique within the packet
};
