#pragma once

#include "data/InputBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

// The tags of an XML packet, read forward from an input buffer: no DTD and no entity but the five predefined ones
// and character references; comments and processing instructions skipped. Without an encoding declaration the text
// is taken as raw bytes of the packet's code page, as writers of the format write it; a document in another declared
// encoding is turned into UTF-8 as it is read. Errors name the file and the line.
class XmlTokenizer
{
public:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView rawValue;
        bool plain = true; // no reference, line break or tab: the raw value is the value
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

    XmlTokenizer(InputBuffer& input, const QString& name);
    ~XmlTokenizer();

    // Reads a byte order mark or the encoding declaration; call once, before the first tag.
    [[nodiscard]] bool prepareEncoding();
    // The next tag; Eof at the end of the input. Only blanks may stand between tags.
    [[nodiscard]] bool nextTag(Tag& tag);

    // An attribute's value with its references replaced and line breaks and tabs read as blanks (in the document's
    // text: UTF-8, or the code page's bytes). decodeView gives the raw value itself when nothing needs replacing,
    // otherwise the decoded text in scratch.
    [[nodiscard]] bool decodeValue(QByteArrayView raw, QByteArray& out);
    [[nodiscard]] bool decodeView(const Attribute& attribute, QByteArrayView& result, QByteArray& scratch);
    // A document without an encoding holds its texts as bytes of the packet's code page: true when the text decodes
    // and encodes back to the same bytes (in a multi-byte code page a lead byte may lack its trail byte).
    [[nodiscard]] bool keepsCodePageText(QByteArrayView documentText);
    // Document text to the packet's code page, or to UTF-16 (little-endian bytes).
    [[nodiscard]] bool toPacketBytes(QByteArrayView documentText, QByteArray& out);
    [[nodiscard]] bool toUtf16(QByteArrayView documentText, QByteArray& out);

    bool isUtf8() const { return m_utf8; }
    void setCodePage(int codePage) { m_codePage = codePage; }
    int line() const { return m_line; }
    const InputBuffer& input() const { return *m_in; }

    // Sets the error (the current line unless one is given) and returns false. A declared encoding the text did not
    // hold ends the input early: that is what is told then.
    bool fail(const QString& message, int line = -1);
    QString errorString() const { return m_error; }
    QString decodingProblem() const; // empty unless the declared encoding did not hold

private:
    bool skipMarkup();
    void consume(qsizetype n);
    bool decodeSlow(QByteArrayView raw, qsizetype first, QByteArray& out);

    InputBuffer* m_in;
    // A document in another declared encoding is read through these: its text turned into UTF-8 a chunk at a time.
    std::unique_ptr<QIODevice> m_recoder;
    std::unique_ptr<InputBuffer> m_converted;
    QString m_name;
    QString m_error;
    bool m_utf8 = false; // document text is UTF-8; otherwise raw code page bytes
    int m_codePage = 1252;
    int m_line = 1;
    QByteArray m_scratch;
};
