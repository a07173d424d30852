#pragma once

#include "proposal/SheetNumber.h"
#include "proposal/SheetRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QVariant>

#include <functional>
#include <optional>

class ClientDataSet;

// The spreadsheet of a process's items: one header line in Portuguese, then one row per item with
// lot, item, product code, product, unit, quantity requested, especificação, brand, quantity
// proposed, unit price and the lot description. Exported for the supplier to fill in, read back
// by lot and item number, never by row position.
namespace ProposalSheet {

// The columns, in the order the export writes them.
enum Column
{
    Lote,
    Item,
    CodigoProduto,
    Produto,
    Unidade,
    QuantidadeLicitada,
    Especificacao,
    Marca,
    QuantidadeProposta,
    ValorUnitario,
    DescricaoLote,
    ColumnCount
};

QStringList header();

// One item of the spreadsheet, with its values as the process file holds them.
struct ItemRow
{
    std::optional<qint64> lot;
    std::optional<qint64> item;
    std::optional<qint64> productCode;
    QString product;
    QString unit;
    double requested = 0;
    QString especificacao;
    QString brand;
    double proposed = 0; // 0: none
    double price = 0; // 0: none
    QString lotDescription;
};

// Hands over the items of the records of items in their current order.
// Moves items from its first record to past its last.
void forEachItem(ClientDataSet& items, const std::function<void(const ItemRow&)>& take);

// The rows of the spreadsheet for the records of items in their current order, header first.
// Moves items from its first record to past its last.
QList<QStringList> rows(ClientDataSet& items);

// What the spreadsheet says of the process, from the first record of items: captions as the main
// window shows them, each with its text or date-time (QDate or QDateTime). Fields the file lacks
// are left out. Moves items to its first record.
QList<std::pair<QString, QVariant>> processHeader(ClientDataSet& items);

// One filled row of a spreadsheet as read: the numbers are checked for their form only; whether
// the item exists and the proposal may be recorded is for the import to decide.
struct Entry
{
    int line = 0;
    qint64 lot = 0;
    qint64 item = 0;
    QString brand; // as the cell holds it, tabs and line breaks turned into blanks
    SheetNumber::Parsed quantity;
    SheetNumber::Parsed price;
};

struct Problem
{
    int line = 0; // 0: the file as a whole
    QString reason;
};

// Reads a spreadsheet row by row: the first non-blank row names the columns (in any order; "Lote",
// "Item" and "Valor unitário" are needed), blank rows are skipped, cells past the known columns
// ignored. Each row that cannot be read becomes a problem with its line (problems in line order); the
// other rows become entries. A number such as "2.125" is read as thousands where its column shows a
// "," decimal in another row, otherwise refused as ambiguous. A brand with a control character is
// refused; tabs and line breaks in it become blanks, and the apostrophe the export puts before a
// leading "=", "+", "-", "@" is dropped. A workbook's cell that is a logical value, a date, an error
// or a formula without its value is refused where a number or a brand is read. goOn, when given, is
// asked every 256 rows; false stops the reading, which then returns false with nothing read.
bool read(SheetRowSource& source, QList<Entry>& entries, QList<Problem>& problems,
          const std::function<bool()>& goOn = {});
// The same for spreadsheet text (CsvRowSource).
void read(const QByteArray& bytes, QList<Entry>& entries, QList<Problem>& problems);

} // namespace ProposalSheet

// Texts and numbers only: a list of a million entries grows by moving its bytes, not by copying each.
Q_DECLARE_TYPEINFO(SheetNumber::Parsed, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ProposalSheet::Entry, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ProposalSheet::Problem, Q_RELOCATABLE_TYPE);
