#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Spreadsheet text as Portuguese spreadsheets open and save it: cells separated by ";" (or by tabs,
// as "Unicode text" is saved), quoted with '"' when they hold a separator, a quote, a line break or
// outer blanks.
namespace SpreadsheetText {

struct Row
{
    int line = 0; // physical line (one-based) where the row starts
    QStringList cells;
};

// UTF-8 with a byte-order mark, ";" between cells, CR LF after each row: what Excel and LibreOffice
// in Portuguese open directly with accents and columns right.
QByteArray write(const QList<QStringList>& rows);

// Reads text written by write() or saved again by a spreadsheet: UTF-8 with or without the
// byte-order mark, UTF-16 with its mark, otherwise Windows-1252; ";" or tab separated (the one
// the first non-blank line uses more); CR LF, LF or CR line ends. Rows keep every cell, blank
// lines included, so the caller decides what to skip. False, with a Portuguese message naming the
// line, on a quote left open.
[[nodiscard]] bool read(const QByteArray& bytes, QList<Row>& rows, QString* error);

} // namespace SpreadsheetText
