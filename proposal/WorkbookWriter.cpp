/*
 * Builds the items' workbook with libxlsxwriter in a temporary folder, then copies the finished
 * file to the name asked for. write() makes the formats, fills both sheets from the same dataset,
 * closes the workbook, which is what puts it on disk, and only then calls copyInto(). Cells go
 * through Sheet, which keeps the first failure and the longest text of each column, so widths are
 * set after the cells. Failures are looked at once both sheets are filled, before anything reaches
 * the target.
 */
#include "proposal/WorkbookWriter.h"

#include "data/SaveFile.h"
#include "proposal/ProposalSheet.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace WorkbookWriter {

namespace {

using namespace ProposalSheet;

// The longest text a spreadsheet cell holds.
constexpr qsizetype maximumCellText = 32767;
// Column widths in characters: wide enough for the longest value, up to a screen's share.
constexpr int maximumWidth = 60;
constexpr int brandWidth = 30;

// Excel's name of a cell: "J5" for row 4, column 9 (both zero-based).
QString cellName(lxw_row_t row, lxw_col_t column)
{
    QString letters;
    // Column letters have no zero digit, so c is one-based and one is taken off before each
    // division: column 9 gives c = 10 and "J"; column 26 gives c = 27, "A", then c = 1 and another
    // "A": "AA".
    for (int c = int(column) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

struct WorkbookDeleter
{
    // Runs when write() leaves before its own close. Closing is also how the library frees a
    // workbook; the result is dropped because the file is being given up.
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// One sheet being written: every call's result checked, the first failure kept with its cell.
class Sheet
{
public:
    // The worksheet belongs to the workbook, so a Sheet must not write once that is closed.
    explicit Sheet(lxw_worksheet* sheet, int columns)
        : m_sheet(sheet)
        , m_widths(columns, 0)
    {
    }

    void text(lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format)
    {
        if (value.size() > maximumCellText) {
            fail(QStringLiteral("o texto da célula %1 tem %2 caracteres; uma célula de planilha guarda até 32.767")
                     .arg(cellName(row, column))
                     .arg(value.size()));
            return;
        }
        // An empty text becomes a blank cell that still carries its format, so an empty marca
        // stays unlocked and can be typed into.
        if (value.isEmpty()) {
            check(worksheet_write_blank(m_sheet, row, column, format), row, column);
            return;
        }
        check(worksheet_write_string(m_sheet, row, column, value.toUtf8().constData(), format), row, column);
        widen(column, value.size());
    }

    // shownLength is the number of characters the value takes under format; the caller works it
    // out, as value alone does not tell.
    void number(lxw_row_t row, lxw_col_t column, double value, int shownLength, lxw_format* format)
    {
        check(worksheet_write_number(m_sheet, row, column, value, format), row, column);
        widen(column, shownLength);
    }

    void blank(lxw_row_t row, lxw_col_t column, lxw_format* format)
    {
        check(worksheet_write_blank(m_sheet, row, column, format), row, column);
    }

    void dateTime(lxw_row_t row, lxw_col_t column, const QDateTime& value, lxw_format* format)
    {
        lxw_datetime when {value.date().year(), value.date().month(),  value.date().day(),
                           value.time().hour(), value.time().minute(), double(value.time().second())};
        check(worksheet_write_datetime(m_sheet, row, column, &when, format), row, column);
        // The length of "dd/mm/yyyy hh:mm"; a date without its time gets the same room.
        widen(column, 16);
    }

    void setWidths()
    {
        for (int column = 0; column < int(m_widths.size()); ++column) {
            // Two characters of margin are added after the cap: a longest text of 16 gives 18, one
            // of 200 counts as 60 and gives 62.
            const double width = std::min(m_widths.at(column), maximumWidth) + 2;
            check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), 0,
                  lxw_col_t(column));
        }
    }

    void check(lxw_error result, lxw_row_t row, lxw_col_t column)
    {
        if (result != LXW_NO_ERROR)
            fail(QStringLiteral("célula %1: %2").arg(cellName(row, column), QString::fromUtf8(lxw_strerror(result))));
    }

    void fail(const QString& reason)
    {
        // Later failures are dropped. An empty m_error means that nothing has failed, so a reason
        // must never be empty.
        if (m_error.isEmpty())
            m_error = reason;
    }

    const QString& error() const { return m_error; }
    lxw_worksheet* handle() const { return m_sheet; }

    void widen(lxw_col_t column, qsizetype length)
    {
        // The length is capped before it is narrowed to int; a column outside the list is ignored.
        if (column < m_widths.size())
            m_widths[column] = std::max(m_widths.at(column), int(std::min<qsizetype>(length, maximumWidth)));
    }

private:
    lxw_worksheet* m_sheet;
    QList<int> m_widths;
    QString m_error;
};

// The length a number takes as its display format shows it ("1.234,5600").
int shownLength(double value, int decimals)
{
    // 1234.56 with 4 decimals: 4 digits, (4 - 1) / 3 = 1 separator, 4 + 1 for the decimals and
    // their comma, 10 in all. A minus sign counts as a digit.
    const int digits = int(QString::number(qint64(value)).size());
    return digits + (digits - 1) / 3 + (decimals ? decimals + 1 : 0);
}

// The workbook owns these formats: the pointers hold until it is closed.
struct Formats
{
    lxw_format* header; // bold on grey, locked
    lxw_format* whole; // lot, item: locked, grey
    lxw_format* text; // locked, grey
    lxw_format* requested; // quantity, locked, grey
    lxw_format* brand; // text, unlocked
    lxw_format* quantity; // unlocked
    lxw_format* price; // unlocked
    lxw_format* caption; // Processo: bold
    lxw_format* value; // Processo: text
    lxw_format* date;
    lxw_format* dateTime;
};

constexpr lxw_color_t grey = 0xE7E6E6;
constexpr lxw_color_t headerGrey = 0xBFBFBF;
// Format codes take the comma for thousands and the point for decimals in any locale; a Brazilian
// program shows 1234.5 as 1.234,5000.
constexpr char quantityFormat[] = "#,##0.0000";
// At least two decimals, at most four: 12.5 shows as 12,50 and 1.2345 as 1,2345.
constexpr char priceFormat[] = "#,##0.00##";

Formats makeFormats(lxw_workbook* workbook)
{
    Formats f {};
    // Cells are locked by default, so only the grey and the number format are set; the lock takes
    // effect once protect() has run.
    const auto locked = [&](const char* numberFormat) {
        lxw_format* format = workbook_add_format(workbook);
        format_set_bg_color(format, grey);
        if (numberFormat)
            format_set_num_format(format, numberFormat);
        return format;
    };
    const auto unlocked = [&](const char* numberFormat) {
        lxw_format* format = workbook_add_format(workbook);
        format_set_unlocked(format);
        format_set_num_format(format, numberFormat);
        return format;
    };
    f.header = workbook_add_format(workbook);
    format_set_bold(f.header);
    format_set_bg_color(f.header, headerGrey);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    f.whole = locked("0");
    f.text = locked("@");
    f.requested = locked(quantityFormat);
    // The text format keeps a typed brand such as "007" from turning into the number 7.
    f.brand = unlocked("@");
    f.quantity = unlocked(quantityFormat);
    f.price = unlocked(priceFormat);
    f.caption = workbook_add_format(workbook);
    format_set_bold(f.caption);
    f.value = workbook_add_format(workbook);
    format_set_num_format(f.value, "@");
    format_set_align(f.value, LXW_ALIGN_LEFT);
    f.date = workbook_add_format(workbook);
    format_set_num_format(f.date, "dd/mm/yyyy");
    format_set_align(f.date, LXW_ALIGN_LEFT);
    f.dateTime = workbook_add_format(workbook);
    format_set_num_format(f.dateTime, "dd/mm/yyyy hh:mm");
    format_set_align(f.dateTime, LXW_ALIGN_LEFT);
    return f;
}

void protect(lxw_worksheet* sheet)
{
    // No password: the lock keeps the process's columns from being changed by mistake. Widths may change.
    lxw_protection options {};
    // The options left at zero stay forbidden, such as inserting or deleting rows.
    options.format_columns = 1;
    options.format_rows = 1;
    worksheet_protect(sheet, nullptr, &options);
}

// The price and quantity cells of rows 2 to last (one-based) check what is typed, with a message that says what
// goes there.
void validate(Sheet& sheet, lxw_row_t last)
{
    // The validation structure only points to these arrays, so they must outlive the call below.
    // Excel takes at most 32 characters in a title and 255 in a message; beyond that the library
    // returns an error, which check() turns into a failed workbook.
    char title[] = "Valor unitário";
    char message[] = "Digite o valor unitário do item: um número maior ou igual a zero, com até quatro casas "
                     "decimais. Vazio ou zero: o item fica sem proposta.";
    char errorMessage[] = "O valor unitário deve ser um número maior ou igual a zero.";
    lxw_data_validation price {};
    price.validate = LXW_VALIDATION_TYPE_DECIMAL;
    price.criteria = LXW_VALIDATION_CRITERIA_GREATER_THAN_OR_EQUAL_TO;
    price.value_number = 0;
    price.input_title = title;
    price.input_message = message;
    price.error_title = title;
    price.error_message = errorMessage;
    sheet.check(worksheet_data_validation_range(sheet.handle(), 1, ValorUnitario, last, ValorUnitario, &price), 1,
                ValorUnitario);

    char quantityTitle[] = "Quantidade proposta";
    char quantityMessage[] = "Digite a quantidade proposta: um número maior que zero e até a quantidade "
                             "licitada. Vazia, vale a quantidade licitada.";
    char quantityError[] = "A quantidade proposta deve ser um número de zero até a quantidade licitada.";
    // Relative to the first cell of the range: each row's own requested quantity.
    char minimum[] = "0";
    // The $ fixes the column while the row moves: the cell in row 7 is held against $F7. The
    // letter is written out, so it must follow the requested quantity if the columns of
    // ProposalSheet change order.
    char maximum[] = "$F2";
    lxw_data_validation quantity {};
    quantity.validate = LXW_VALIDATION_TYPE_DECIMAL_FORMULA;
    quantity.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
    quantity.minimum_formula = minimum;
    quantity.maximum_formula = maximum;
    quantity.input_title = quantityTitle;
    quantity.input_message = quantityMessage;
    quantity.error_title = quantityTitle;
    quantity.error_message = quantityError;
    sheet.check(
        worksheet_data_validation_range(sheet.handle(), 1, QuantidadeProposta, last, QuantidadeProposta, &quantity), 1,
        QuantidadeProposta);
}

void writeItems(Sheet& sheet, const Formats& f, ClientDataSet& items)
{
    const QStringList header = ProposalSheet::header();
    for (int c = 0; c < ColumnCount; ++c)
        sheet.text(0, lxw_col_t(c), header.at(c), f.header);
    // Row 0 is the header. The counter goes up before an item is written, so it ends as the index
    // of the last item, or 0 without items.
    lxw_row_t row = 0;
    ProposalSheet::forEachItem(items, [&](const ItemRow& item) {
        // The callback returns nothing that could stop the walk, so after a failure the remaining
        // items are passed over.
        if (!sheet.error().isEmpty())
            return;
        ++row;
        const auto whole = [&](lxw_col_t column, const std::optional<qint64>& value) {
            if (value)
                sheet.number(row, column, double(*value), int(QString::number(*value).size()), f.whole);
            else
                sheet.blank(row, column, f.whole);
        };
        // Zero or less counts as nothing offered: the cell is left empty but keeps its unlocked
        // format for typing.
        const auto offered = [&](lxw_col_t column, double value, lxw_format* format, int decimals) {
            if (value > 0)
                sheet.number(row, column, value, shownLength(value, decimals), format);
            else
                sheet.blank(row, column, format);
        };
        whole(Lote, item.lot);
        whole(Item, item.item);
        sheet.text(row, CodigoProduto, item.productCode ? QString::number(*item.productCode) : QString(), f.text);
        sheet.text(row, Produto, item.product, f.text);
        sheet.text(row, Unidade, item.unit, f.text);
        sheet.number(row, QuantidadeLicitada, item.requested, shownLength(item.requested, 4), f.requested);
        sheet.text(row, Especificacao, item.especificacao, f.text);
        sheet.text(row, Marca, item.brand, f.brand);
        offered(QuantidadeProposta, item.proposed, f.quantity, 4);
        offered(ValorUnitario, item.price, f.price, 4);
        sheet.text(row, DescricaoLote, item.lotDescription, f.text);
    });
    // Without items the range would run from row 1 back to row 0, the header.
    if (row > 0)
        validate(sheet, row);
    sheet.widen(Marca, brandWidth); // room to type a brand
    sheet.setWidths();
    worksheet_freeze_panes(sheet.handle(), 1, 0);
    // Printed across the page, as wide as one page, the header on every page.
    worksheet_set_landscape(sheet.handle());
    worksheet_set_paper(sheet.handle(), 9); // A4
    // One page wide; the 0 leaves the number of pages down open.
    worksheet_fit_to_pages(sheet.handle(), 1, 0);
    sheet.check(worksheet_repeat_rows(sheet.handle(), 0, 0), 0, 0);
    protect(sheet.handle());
}

void writeProcess(Sheet& sheet, const Formats& f, ClientDataSet& items)
{
    lxw_row_t row = 0;
    for (const auto& [caption, value] : ProposalSheet::processHeader(items)) {
        sheet.text(row, 0, caption, f.caption);
        // The type held by the value picks the cell. A plain date gets midnight only because
        // dateTime() takes both parts, and f.date does not show the hour; whatever is neither kind
        // of date is written as text.
        if (value.typeId() == QMetaType::QDate)
            sheet.dateTime(row, 1, QDateTime(value.toDate(), QTime(0, 0)), f.date);
        else if (value.typeId() == QMetaType::QDateTime)
            sheet.dateTime(row, 1, value.toDateTime(), f.dateTime);
        else
            sheet.text(row, 1, value.toString(), f.value);
        ++row;
    }
    sheet.setWidths();
    protect(sheet.handle());
}

// Copies the finished workbook into place through SaveFile: written whole beside the target, then renamed.
bool copyInto(const QString& source, const QString& fileName, QString& reason)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = in.errorString();
        return false;
    }
    SaveFile out(fileName);
    if (!out.create()) {
        reason = out.errorString();
        return false;
    }
    // One mebibyte at a time; it need not be initialised, as only the bytes just read are written
    // out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            reason = in.errorString();
            return false;
        }
        if (got == 0)
            break;
        // A short write is a failure too. Returning here skips commit(), the step that puts the
        // file in place.
        if (out.write(buffer.constData(), got) != got) {
            reason = out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        reason = out.errorString();
        return false;
    }
    return true;
}

} // namespace

bool write(ClientDataSet& items, const QString& fileName, QString* error)
{
    // Returns false so that callers can return its result directly; error may be null. The file
    // name and the closing full stop are added here.
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Planilha \"%1\": %2.").arg(fileName, reason);
        return false;
    };
    // The library writes a whole file by name: it is made in a folder of our own, then copied into place.
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("não foi possível criar a pasta temporária (%1)").arg(folder.errorString()));
    const QString made = folder.filePath(QStringLiteral("planilha.xlsx"));
    const QByteArray madeName = QFile::encodeName(made);
    QByteArray folderName = QFile::encodeName(folder.path());
    lxw_workbook_options options {};
    options.tmpdir = folderName.data();
    // Declared after folder and folderName, so on an early return it is destroyed before them: the
    // library finishes its files while the folder still exists.
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(madeName.constData(), &options));
    if (!workbook)
        return fail(QStringLiteral("não foi possível começar a planilha"));
    const Formats formats = makeFormats(workbook.get());
    Sheet itens(workbook_add_worksheet(workbook.get(), "Itens"), ColumnCount);
    Sheet processo(workbook_add_worksheet(workbook.get(), "Processo"), 2);
    writeItems(itens, formats, items);
    writeProcess(processo, formats, items);
    for (const Sheet* sheet : {&itens, &processo}) {
        if (!sheet->error().isEmpty())
            return fail(sheet->error());
    }
    // Closing frees the workbook even when it fails, so release() gives up ownership first;
    // otherwise the deleter would close it a second time. The file is complete only after this,
    // hence the copy comes last.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    QString reason;
    if (!copyInto(made, fileName, reason))
        return fail(reason);
    return true;
}

} // namespace WorkbookWriter
