#pragma once

#include "data/DataPacket.h"
#include "data/InputBuffer.h"
#include "data/XmlTokenizer.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The XML form, read through XmlTokenizer: bounded element nesting, and a limit on the records per byte of input so
// that a few bytes of markup cannot claim gigabytes.
class XmlPacketReader
{
public:
    XmlPacketReader(InputBuffer& input, const QString& name);

    [[nodiscard]] bool read(DataPacket& packet);
    bool hadChangeLog() const { return m_hadChangeLog; }
    QString errorString() const { return m_xml.errorString(); }

private:
    struct PendingField
    {
        PacketField field;
        QByteArray attrName; // as in the document, to match ROW attributes
        int childCount = 0;
    };

    bool fail(const QString& message, int line = -1);
    bool readField(XmlTokenizer::Tag& tag, int parent, int depth);
    bool readParamElement(const XmlTokenizer::Tag& tag, QList<PacketParam>& into);
    bool readParamsAttributes(const XmlTokenizer::Tag& tag);
    bool readMetadata();
    bool readRows(DataPacket& packet, std::vector<quint8>& rowStates);
    bool storeValue(DataPacket& packet, int row, int column, QByteArrayView text, int line);
    bool expectEnd(const char* name);

    XmlTokenizer m_xml;
    bool m_hadChangeLog = false;
    int m_codePage = 1252;
    int m_depth = 0;

    QList<PendingField> m_fields;
    QList<PacketParam> m_params;
    QHash<QByteArray, int> m_columnByAttr;
};
