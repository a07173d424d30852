#pragma once

#include "proposal/SheetRows.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

// The rows of spreadsheet text as Portuguese spreadsheets save it, read from a device a piece at a
// time: cells separated by ";" or by tabs (the one the first non-blank line uses more outside quotes;
// ";" on a tie), quoted with '"', CR LF, LF or CR line ends. UTF-8 with or without its byte-order
// mark, UTF-16 with its mark, otherwise Windows-1252; a file that holds both UTF-8 sequences and bytes
// that are no UTF-8 is refused at the line where they meet, never guessed. A quote left open and a
// row longer than maximumRowLength characters are refused with their line.
class CsvRowSource final : public SheetRowSource
{
public:
    static constexpr qsizetype maximumRowLength = 16 * 1024 * 1024;

    // device open for reading; it must outlive the source.
    explicit CsvRowSource(QIODevice& device);

    [[nodiscard]] bool next(SheetRow& row) override;
    QString errorString() const override { return m_error; }
    qint64 position() const override;
    qint64 size() const override;

private:
    QString readFailure() const;
    enum class Encoding
    {
        Undecided, // ASCII so far: UTF-8 and Windows-1252 read it alike
        Utf8,
        Utf8Declared, // with its byte-order mark: every byte must be UTF-8
        Windows1252,
        Utf16LE,
        Utf16BE
    };
    enum class Parse
    {
        Row,
        More,
        OpenQuote
    };

    bool fill(qsizetype wanted);
    void decodeBytes(QByteArrayView bytes, bool last);
    bool mixedEncoding();
    bool detectSeparator();
    Parse parseRow(SheetRow& row, qsizetype& consumed, int& line, int& quoteLine) const;

    QIODevice& m_device;
    Encoding m_encoding = Encoding::Undecided;
    std::optional<QStringDecoder> m_utf16;
    bool m_started = false;
    bool m_atEnd = false; // every byte of the device is decoded into m_text
    QByteArray m_pending; // bytes of a sequence cut by the end of a piece
    int m_byteLine = 1; // the line of the next byte to decode, for an encoding fault
    bool m_byteAfterCr = false;
    QString m_text; // decoded text not yet made rows, from m_position
    qsizetype m_position = 0;
    char16_t m_separator = 0;
    int m_line = 1;
    QString m_error;
};
