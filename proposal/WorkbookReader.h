#pragma once

#include "proposal/SheetRows.h"

#include <QStringList>

#include <memory>

class QFile;

// Reads the rows of a workbook (.xlsx) as a spreadsheet program saved it: the sheet named "Itens",
// else the first; each cell with its type (shared and inline strings, numbers, logical values,
// errors, dates by their display format, formulas by the value saved with them). The parts are
// unzipped as they are read, never past a limit, and read as XML without a DTD: no entity is
// declared, let alone fetched.
namespace WorkbookReader {

// Whether bytes begin like a workbook: a zip archive.
bool looksLikeWorkbook(const QByteArray& head);

struct Limits
{
    qint64 partBytes = 0; // the most a part may inflate to
    int filledRows = 0; // the most rows with a value the sheet may have
};

// The rows with a value of the chosen sheet, in their order; numbers as a Brazilian user types them,
// at the 15 significant digits spreadsheets keep ("0.30000000000000004" is "0,3").
class RowSource final : public SheetRowSource
{
public:
    RowSource(QFile& file, const Limits& limits); // file open for reading
    ~RowSource() override;

    // Reads the workbook's parts up to the sheet's rows: false when it cannot, errorString() says why.
    [[nodiscard]] bool open();

    [[nodiscard]] bool next(SheetRow& row) override;
    QString errorString() const override;
    QString reason() const; // the fault alone ("a parte xl/styles.xml não é XML válido ..."); empty without one
    qint64 position() const override;
    qint64 size() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace WorkbookReader
