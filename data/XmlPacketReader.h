#pragma once

#include "data/DataPacket.h"
#include "data/InputBuffer.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The XML form, read by a small tokenizer of its own: no DTD and no entity but the five predefined ones
// and character references, bounded element nesting, and a limit on the records per byte of input so that
// a few bytes of markup cannot claim gigabytes. Without an encoding declaration the text is taken as raw
// bytes of the packet's code page, as writers of the format write it.
class XmlPacketReader
{
public:
    XmlPacketReader(InputBuffer& input, const QString& name);

    [[nodiscard]] bool read(DataPacket& packet);
    bool hadChangeLog() const { return m_hadChangeLog; }
    QString errorString() const { return m_error; }

private:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView rawValue;
    };
    struct Tag
    {
        enum Kind
        {
            Start,
            End,
            Empty,
            Eof
        } kind
            = Eof;
        QByteArrayView name;
        QList<Attribute> attributes;
        int line = 1;
    };
    struct PendingField
    {
        PacketField field;
        QByteArray attrName; // as in the document, to match ROW attributes
        int childCount = 0;
    };

    bool fail(const QString& message, int line = -1);
    QString decodingProblem() const; // empty unless the declared encoding did not hold
    bool prepareEncoding(InputBuffer*& input);
    bool nextTag(Tag& tag);
    bool skipMarkup();
    void consume(qsizetype n);
    bool decodeValue(QByteArrayView raw, QByteArray& out);
    // result is raw itself when nothing needs replacing, otherwise the decoded text in out.
    bool decodeView(QByteArrayView raw, QByteArrayView& result, QByteArray& out);
    bool keepsCodePageText(QByteArrayView documentText);
    bool toPacketBytes(QByteArrayView documentText, QByteArray& out);
    bool toUtf16(QByteArrayView documentText, QByteArray& out);
    bool readField(Tag& tag, int parent, int depth);
    bool readParamElement(const Tag& tag, QList<PacketParam>& into);
    bool readParamsAttributes(const Tag& tag);
    bool readMetadata();
    bool readRows(DataPacket& packet, std::vector<quint8>& rowStates);
    bool storeValue(DataPacket& packet, int row, int column, QByteArrayView text, int line);
    bool expectEnd(const char* name);

    InputBuffer* m_in;
    // A document in another declared encoding is read through these: its text turned into UTF-8 a chunk at a time.
    std::unique_ptr<QIODevice> m_recoder;
    std::unique_ptr<InputBuffer> m_converted;
    QString m_name;
    QString m_error;
    bool m_hadChangeLog = false;
    bool m_utf8 = false; // document text is UTF-8; otherwise raw code page bytes
    int m_codePage = 1252;
    int m_line = 1;
    int m_depth = 0;

    QList<PendingField> m_fields;
    QList<PacketParam> m_params;
    QHash<QByteArray, int> m_columnByAttr;
    QByteArray m_scratch;
};
