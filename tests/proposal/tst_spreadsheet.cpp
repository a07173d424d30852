/*
 * Checks how proposal tables become CSV bytes and come back. SpreadsheetText writes and reads
 * whole tables of text, CsvRowSource gives the rows one at a time from a device, SheetNumber turns
 * one cell into a number, and ProposalSheet turns a sheet into entries and problems. What cannot
 * be read is refused with a Portuguese reason, and a problem in a sheet also carries the line
 * where its row starts. The test object has no fields, so the tests share no state and can run in
 * any order.
 */
#include "data/ClientDataSet.h"
#include "proposal/CsvRowSource.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalSheet.h"
#include "proposal/SheetNumber.h"
#include "proposal/SpreadsheetText.h"
#include "support/TestPaths.h"
#include "support/TypedNumberTexts.h"

#include <QBuffer>
#include <QTest>

using SpreadsheetText::Row;

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name without that ending. Adding a test with rows therefore takes two slots whose names
// match.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void writeQuotesWhatSpreadsheetsNeed();
    void readBack_data();
    void readBack();
    void readAsSavedBySpreadsheets_data();
    void readAsSavedBySpreadsheets();
    void openQuoteIsRefused();
    void numbers_data();
    void numbers();
    void sharedTexts_data();
    void sharedTexts();
    void ambiguousNumbersTakeTheirColumn_data();
    void ambiguousNumbersTakeTheirColumn();
    void rowsAcrossPieces();
    void encodings_data();
    void encodings();
    void exportNeutralisesFormulas();
    void exportedRows();
    void readEntries_data();
    void readEntries();
};

// Fixes the exact bytes: the UTF-8 mark, ";" between cells and CR LF after each row, the last
// included. A cell is quoted when it holds a separator, a quote or a line break, or has blanks at
// its ends; quotes inside are doubled, and the line break inside a cell stays the LF it was. A
// null QString gives an empty cell.
void TestSpreadsheet::writeQuotesWhatSpreadsheetsNeed()
{
    const QByteArray bytes = SpreadsheetText::write({{QStringLiteral("Lote"), QStringLiteral("Marca")},
                                                     {QStringLiteral("1"), QStringLiteral("Caneta; azul")},
                                                     {QStringLiteral("2"), QStringLiteral("Diz \"ótimo\"")},
                                                     {QStringLiteral("3"), QStringLiteral("duas\nlinhas")},
                                                     {QStringLiteral(" Jocar "), QString()}});
    QCOMPARE(bytes,
             QByteArray("\xEF\xBB\xBF"
                        "Lote;Marca\r\n"
                        "1;\"Caneta; azul\"\r\n"
                        "2;\"Diz \"\"\xC3\xB3timo\"\"\"\r\n"
                        "3;\"duas\nlinhas\"\r\n"
                        "\" Jocar \";\r\n"));
}

// The row of two empty cells must come back as a row and not vanish as a blank line. The cell that
// starts with a tab is one that write() changes, which the comparison has to allow for.
void TestSpreadsheet::readBack_data()
{
    QTest::addColumn<QList<QStringList>>("table");
    QTest::newRow("plain") << QList<QStringList> {{"a", "b"}, {"1", "2,50"}};
    QTest::newRow("separators, quotes, line breaks")
        << QList<QStringList> {{"x;y", "\"q\""}, {"l1\r\nl2", "\tt"}, {"", ""}};
    QTest::newRow("accents and blanks") << QList<QStringList> {{"Especificação", " Jocar "}, {"ção", "µ€"}};
}

void TestSpreadsheet::readBack()
{
    QFETCH(QList<QStringList>, table);
    QList<Row> rows;
    QString error;
    QVERIFY2(SpreadsheetText::read(SpreadsheetText::write(table), rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), table.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList written;
        // write() puts an apostrophe before a cell that could pass for a formula, and
        // SpreadsheetText::read() leaves it there. The expected cells therefore go through
        // neutralised() as well: a tab followed by t is expected with the apostrophe in front.
        for (const QString& cell : table.at(i))
            written << SpreadsheetText::neutralised(cell);
        QCOMPARE(rows.at(i).cells, written);
    }
}

// The same table as a spreadsheet may save it again: another encoding, tabs, LF only, a last line
// without its line end.
void TestSpreadsheet::readAsSavedBySpreadsheets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("table");
    QTest::addColumn<QList<int>>("lines");
    const QList<QStringList> table {{"Marca", "Valor"}, {"Ação", "1,5"}, {"", ""}, {"x\ny", "2"}};
    const QList<int> lines {1, 2, 3, 4};
    QTest::newRow("UTF-8 with mark, CR LF") << QByteArray("\xEF\xBB\xBFMarca;Valor\r\nA\xC3\xA7\xC3\xA3o;1,5\r\n;\r\n"
                                                          "\"x\ny\";2\r\n")
                                            << table << lines;
    QTest::newRow("UTF-8 without mark, LF, no last line end")
        << QByteArray("Marca;Valor\nA\xC3\xA7\xC3\xA3o;1,5\n;\n\"x\ny\";2") << table << lines;
    // The bytes E7 E3 form no valid UTF-8 sequence, so the text is read as Windows-1252, where
    // they are ç and ã.
    QTest::newRow("Windows-1252") << QByteArray("Marca;Valor\r\nA\xE7\xE3o;1,5\r\n;\r\n\"x\ny\";2\r\n") << table
                                  << lines;
    QTest::newRow("tab separated") << QByteArray("Marca\tValor\r\nA\xC3\xA7\xC3\xA3o\t1,5\r\n\t\r\n\"x\ny\"\t2\r\n")
                                   << table << lines;
    QTest::newRow("UTF-16 with mark, tabs (Unicode text)") << QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char*>(u"Marca\tValor\r\nAção\t1,5\r\n\t\r\n"
                                                       u"\"x\ny\"\t2\r\n"),
                         2 * 34) << table << lines;
    QTest::newRow("line numbers after a quoted line break")
        << QByteArray("Marca;Valor\r\n\"a\r\nb\";1\r\nc;2\r\n")
        << QList<QStringList> {{"Marca", "Valor"}, {"a\r\nb", "1"}, {"c", "2"}} << QList<int> {1, 2, 4};
}

void TestSpreadsheet::readAsSavedBySpreadsheets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, table);
    QFETCH(QList<int>, lines);
    QList<Row> rows;
    QString error;
    QVERIFY2(SpreadsheetText::read(bytes, rows, &error), qPrintable(error));
    // The sizes are compared first, because QCOMPARE leaves the function on a difference and the
    // loop below indexes table and lines by the rows read.
    QCOMPARE(rows.size(), table.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).cells, table.at(i));
        QCOMPARE(rows.at(i).line, lines.at(i));
    }
}

// The error names the line where the quote was opened, not the end of the file where its absence
// is noticed. The header row before it was whole, yet no row is handed out.
void TestSpreadsheet::openQuoteIsRefused()
{
    QList<Row> rows;
    QString error;
    QVERIFY(!SpreadsheetText::read("a;b\r\n1;\"aberto\r\n2;3\r\n", rows, &error));
    QCOMPARE(error, QStringLiteral("Linha 2: as aspas abertas nesta linha não se fecham até o fim do arquivo."));
    QVERIFY(rows.isEmpty());
}

// valueText is the number in one fixed form, a decimal comma and four decimals, whatever the cell
// looked like. Digits past the fourth decimal pass if they are zeros, as in "1,500000"; "1,23456"
// would lose a digit and is refused.
void TestSpreadsheet::numbers_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("valueText"); // empty: refused or empty cell
    QTest::addColumn<QString>("reason");
    QTest::newRow("integer") << "12"
                             << "12,0000"
                             << "";
    QTest::newRow("decimal comma") << "2,5"
                                   << "2,5000"
                                   << "";
    QTest::newRow("three decimals") << "0,335"
                                    << "0,3350"
                                    << "";
    QTest::newRow("four decimals") << "10,1250"
                                   << "10,1250"
                                   << "";
    QTest::newRow("trailing zeros past four") << "1,500000"
                                              << "1,5000"
                                              << "";
    QTest::newRow("no-break space") << "R$\u00A012,00"
                                    << "12,0000"
                                    << "";
    QTest::newRow("comma first") << ",5"
                                 << "0,5000"
                                 << "";
    QTest::newRow("negative") << "-3,2"
                              << ""
                              << "\"-3,2\" é negativo; o valor deve ser 0 ou maior.";
    QTest::newRow("comma alone") << ","
                                 << ""
                                 << "\",\" não é um número.";
    QTest::newRow("empty") << "  "
                           << ""
                           << "";
    // The numeric fields round decimals past four when left (their mask's form); a cell refuses them.
    QTest::newRow("five decimals") << "1,23456"
                                   << ""
                                   << "\"1,23456\" tem mais de quatro casas decimais.";
    // A dot followed by a single digit cannot separate thousands, so the reason asks for the
    // comma. "2.125", with three digits after the dot, could be either and gets a reason of its
    // own in the tests by column.
    QTest::newRow("dot decimal") << "12.5"
                                 << ""
                                 << "\"12.5\" não é um número: use a vírgula para separar os decimais.";
    QTest::newRow("too large") << "123456789012"
                               << ""
                               << "\"123456789012\" é grande demais.";
}

// Three outcomes are told apart: a number has ok and a valueText; a blank cell has ok and empty
// but no valueText; a refused cell has neither ok nor empty, and a reason. For "-3,2" that means
// ok false, empty false and the text about negatives.
void TestSpreadsheet::numbers()
{
    QFETCH(QString, cell);
    QFETCH(QString, valueText);
    QFETCH(QString, reason);
    const SheetNumber::Parsed parsed = SheetNumber::parse(cell);
    QCOMPARE(parsed.ok, reason.isEmpty());
    QCOMPARE(parsed.empty, parsed.ok && valueText.isEmpty());
    QCOMPARE(parsed.valueText, valueText);
    QCOMPARE(parsed.reason, reason);
}

// The texts the window's numeric fields read alike (tst_memoedit reads the same table), as the only
// number of their column.
void TestSpreadsheet::sharedTexts_data()
{
    addTypedNumberTexts();
}

void TestSpreadsheet::sharedTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, valueText);
    QFETCH(QString, reason);
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    ProposalSheet::read(SpreadsheetText::write({{"Lote", "Item", "Valor unitário"}, {"1", "1", text}}), entries,
                        problems);
    if (valueText.isEmpty()) {
        QVERIFY(entries.isEmpty());
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().line, 2);
        QCOMPARE(problems.first().reason, QStringLiteral("valor unitário: ") + reason);
    } else {
        QVERIFY(problems.isEmpty());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().price.valueText, valueText);
    }
}

// "2.125" is two thousand one hundred and twenty-five where its own column writes a "," decimal in
// another row, before or after it; otherwise it is refused with its line.
void TestSpreadsheet::ambiguousNumbersTakeTheirColumn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries"); // "line quantity price"
    QTest::addColumn<QStringList>("problems");
    const QByteArray head = "Lote;Item;Quantidade proposta;Valor unitário\n";
    QTest::newRow("a comma decimal after it") << head + "1;1;;2.125\n1;2;;1,5\n"
                                              << QStringList {"2 - 2125,0000", "3 - 1,5000"} << QStringList {};
    QTest::newRow("a comma decimal before it") << head + "1;1;;0,25\n1;2;;12.500\n"
                                               << QStringList {"2 - 0,2500", "3 - 12500,0000"} << QStringList {};
    // An integer such as 3 does not show how the column writes its decimals, so "2.125" stays
    // undecided and its row is refused. The row before it is kept.
    QTest::newRow("only integers besides") << head + "1;1;;3\n1;2;;2.125\n"
                                           << QStringList {"2 - 3,0000"}
                                           << QStringList {"3: valor unitário: \"2.125\" é ambíguo: escreva 2125 ou "
                                                           "2,125, conforme o valor."};
    // The comma in 2,5 belongs to the quantity, and each column is judged by its own cells; the
    // price stays ambiguous.
    QTest::newRow("the comma in another column does not count")
        << head + "1;1;2,5;2.125\n"
        << QStringList {}
        << QStringList {"2: valor unitário: \"2.125\" é ambíguo: escreva 2125 ou 2,125, conforme o valor."};
    // "x" can be refused on sight, but "1.000" not before the rest of its column is known. The
    // problems must still come out by line, 2 before 3.
    QTest::newRow("refusals in line order") << head + "1;1;1.000;1\n1;2;x;1\n"
                                            << QStringList {}
                                            << QStringList {"2: quantidade proposta: \"1.000\" é ambíguo: escreva "
                                                            "1000 ou 1,000, conforme o valor.",
                                                            "3: quantidade proposta: \"x\" não é um número."};
}

namespace {

// The problems found, a line each: "LINE: reason".
QStringList problemLines(const QList<ProposalSheet::Problem>& found)
{
    QStringList lines;
    for (const auto& p : found)
        lines << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    return lines;
}

} // namespace

// Turns the entries into short texts of line, quantity and price, and compares them and the
// problems with the lists of the row.
void TestSpreadsheet::ambiguousNumbersTakeTheirColumn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    QList<ProposalSheet::Entry> read;
    QList<ProposalSheet::Problem> found;
    ProposalSheet::read(bytes, read, found);
    QStringList readText;
    for (const auto& e : read)
        readText << QStringLiteral("%1 %2 %3")
                        .arg(e.line)
                        .arg(e.quantity.empty ? QStringLiteral("-") : e.quantity.valueText, e.price.valueText);
    QCOMPARE(problemLines(found), problems);
    QCOMPARE(readText, entries);
}

// A sheet of several pieces: rows, quoted line breaks, CR LF pairs and UTF-8 sequences cut by the end
// of a piece read as when the text is read whole.
void TestSpreadsheet::rowsAcrossPieces()
{
    QList<QStringList> table {{"Lote", "Item", "Marca"}};
    QList<int> lines {1};
    int line = 2;
    for (int i = 0; table.size() < 60000; ++i) {
        // One brand in three holds a CR LF, quotes and accents; the others hold a separator and
        // from 0 to 16 letters of two bytes each. The changing lengths make the ends of the pieces
        // fall at different places within a row.
        const QString brand = i % 3 == 0 ? QStringLiteral("Ação\r\n%1 \"x\"").arg(i)
                                         : QStringLiteral("Marca;%1 ç").arg(QString(i % 17, u'é'));
        table.append({QString::number(i / 100), QString::number(i), brand});
        lines.append(line);
        line += i % 3 == 0 ? 2 : 1;
    }
    const QByteArray bytes = SpreadsheetText::write(table);
    // Guards the test itself: a smaller sheet might fit in too few pieces to try the cuts between
    // them.
    QVERIFY(bytes.size() > 2 * 1024 * 1024);
    // Dropping the first three bytes removes the mark EF BB BF and also moves every later byte by
    // three, so the pieces end at other places in the second run.
    for (const qsizetype dropped : {qsizetype(3), qsizetype(0)}) { // without and with the byte-order mark
        QBuffer buffer;
        // The data must be set before the buffer is opened, as QBuffer refuses setData() while
        // open. The buffer is declared before the source, so it is destroyed after it.
        buffer.setData(bytes.mid(dropped));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CsvRowSource source(buffer);
        SheetRow row;
        qsizetype i = 0;
        while (source.next(row)) {
            QVERIFY(i < table.size());
            // Compares by hand and builds the message for the first wrong row alone, which tells
            // its index, line and cells.
            if (row.cells != table.at(i) || row.line != lines.at(i))
                QFAIL(
                    qPrintable(QStringLiteral("row %1 at line %2: %3").arg(i).arg(row.line).arg(row.cells.join(u'|'))));
            ++i;
        }
        // The loop ends when next() returns false. The empty error, the number of rows and the
        // position at the end together tell a complete read from one that stopped early.
        QCOMPARE(source.errorString(), QString());
        QCOMPARE(i, table.size());
        QCOMPARE(source.position(), source.size());
    }
}

void TestSpreadsheet::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("brand"); // of the last row; empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("UTF-8 without mark") << QByteArray("Marca\nYp\xC3\xAA\n") << QStringLiteral("Ypê") << QString();
    QTest::newRow("Windows-1252") << QByteArray("Marca\nYp\xEA\n") << QStringLiteral("Ypê") << QString();
    // C3 opens a UTF-8 sequence of two bytes, but a space follows it, and AA cannot stand alone in
    // UTF-8. Nothing here is valid UTF-8, so both are read as Windows-1252 characters.
    QTest::newRow("Windows-1252 that looks like nothing else")
        << QByteArray("Marca\n\xC3 \xAA\n") << QStringLiteral("Ã ª") << QString();
    QTest::newRow("UTF-8 then a 1252 byte")
        << QByteArray("Marca\nYp\xC3\xAA\n\nA\xE7\xE3o\n") << QString()
        << QStringLiteral("Linha 4: a planilha mistura texto em UTF-8 com texto em outra codificação; salve-a de "
                          "novo como CSV UTF-8.");
    QTest::newRow("1252 then UTF-8") << QByteArray("Marca\r\nA\xE7\xE3o\r\nYp\xC3\xAA\r\n") << QString()
                                     << QStringLiteral("Linha 3: a planilha mistura texto em UTF-8 com texto em outra "
                                                       "codificação; salve-a de novo como CSV UTF-8.");
    // The mark settles the encoding: a single line that is not UTF-8 is refused, where the same
    // bytes without a mark would be read as Windows-1252.
    QTest::newRow("marked UTF-8 with a 1252 byte")
        << QByteArray("\xEF\xBB\xBFMarca\nA\xE7\xE3o\n") << QString()
        << QStringLiteral("Linha 2: a planilha mistura texto em UTF-8 com texto em outra codificação; salve-a de "
                          "novo como CSV UTF-8.");
}

void TestSpreadsheet::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, brand);
    QFETCH(QString, error);
    QList<Row> rows;
    QString found;
    QCOMPARE(SpreadsheetText::read(bytes, rows, &found), error.isEmpty());
    QCOMPARE(found, error);
    // A refused text gives no brand to compare, and last() must not be called on an empty list.
    if (!brand.isEmpty())
        QCOMPARE(rows.last().cells, QStringList {brand});
}

// Texts of the process that a spreadsheet would take for a formula are written with an apostrophe
// before them, and a brand comes back without it.
void TestSpreadsheet::exportNeutralisesFormulas()
{
    const QStringList risky {"=1+1", "+55 11", "-x", "@SUM(A1)", "\tx", "\rx", "=HYPERLINK(\"http://e/\"&A1)"};
    QList<QStringList> table {{"Lote", "Item", "Marca", "Valor unitário"}};
    // The item number is the size of the table so far, which counts the header: the first risky
    // text becomes item 1.
    for (const QString& text : risky)
        table.append({"1", QString::number(table.size()), text, "1"});
    // The "=" is not the first character, so this brand is no formula and must come back as it is.
    table.append({"1", "99", "Ok = bom", "1"});
    const QByteArray bytes = SpreadsheetText::write(table);
    for (const QString& text : risky) {
        QString quoted = text;
        quoted.replace(u'"', QStringLiteral("\"\""));
        // A quote anywhere, or a tab or CR in front, makes the cell quoted. The apostrophe then
        // goes inside the quotes: -x is written '-x, while a tab and x become "'", tab, x and the
        // closing quote in one cell.
        const bool needsQuotes = text.contains(u'"') || text.front().isSpace();
        const QString written = needsQuotes ? QStringLiteral("\"'%1\"").arg(quoted) : u'\'' + text;
        QVERIFY2(QString::fromUtf8(bytes).contains(u';' + written + u';'), qPrintable(written));
    }
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    ProposalSheet::read(bytes, entries, problems);
    QVERIFY(problems.isEmpty());
    QStringList brands;
    for (const auto& entry : entries)
        brands << entry.brand;
    // The apostrophes are gone, while the leading tab and CR have each become a space:
    // ProposalSheet::read() gives a brand as a single line of text.
    QCOMPARE(
        brands,
        (QStringList {"=1+1", "+55 11", "-x", "@SUM(A1)", " x", " x", "=HYPERLINK(\"http://e/\"&A1)", "Ok = bom"}));
}

void TestSpreadsheet::exportedRows()
{
    ClientDataSet items;
    items.loadFromFile(fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO")));
    // The index sets the order of the records. Both rows() and the loop below walk the items in
    // that order, which is what lets entry i be compared with record i.
    items.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    const QList<QStringList> rows = ProposalSheet::rows(items);
    QCOMPARE(rows.size(), 1 + items.recordCount());
    QCOMPARE(rows.first(), ProposalSheet::header());
    QCOMPARE(rows.first().join(u';'),
             QStringLiteral("Lote;Item;Código do produto;Produto;Unidade;Quantidade licitada;Especificação;Marca;"
                            "Quantidade proposta;Valor unitário;Descrição do lote"));
    // Read back, every row names its item and carries the proposal as the file holds it.
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    ProposalSheet::read(SpreadsheetText::write(rows), entries, problems);
    QVERIFY(problems.isEmpty());
    QCOMPARE(entries.size(), items.recordCount());
    int i = 0;
    // Starts again from the first record, wherever the export left the cursor, and moves i along
    // with it.
    for (items.first(); !items.eof(); items.next(), ++i) {
        const ProposalSheet::Entry& entry = entries.at(i);
        QVERIFY(entry.line >= i + 2); // an especificação with line breaks takes more lines
        QCOMPARE(entry.lot, items.fieldByName(QStringLiteral("NRO_LOTE")).asInteger());
        QCOMPARE(entry.item, items.fieldByName(QStringLiteral("NRO_ITEM")).asInteger());
        QCOMPARE(entry.brand, items.fieldByName(QStringLiteral("DES_MARCA")).asString());
        const double price = items.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat();
        // A price of zero is exported as an empty cell, not as "0", and so reads back as no price.
        QCOMPARE(entry.price.empty, !(price > 0));
    }
}

// An empty cell of quantity or price shows as "-", and the brand stands in brackets so that an
// empty one can be seen.
void TestSpreadsheet::readEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries"); // "line lot item [brand] quantity price"
    QTest::addColumn<QStringList>("problems"); // "line: reason"
    QTest::newRow("columns in another order, extra and trailing empty columns, blank lines")
        << QByteArray("\r\nValor unitário;Outra;ITEM;lote;Marca;;\r\n1,5;x;1;2;Acme;;\r\n;;;;;;\r\n\r\n"
                      "2;;0002;1;;;\r\n")
        << QStringList {"3 2 1 [Acme] - 1,5000", "6 1 2 [] - 2,0000"} << QStringList {};
    // The quoted tab does not make the tab the separator; in the brand it becomes a space.
    QTest::newRow("quoted brand with ; and tab") << QByteArray("Lote;Item;Marca;Valor unitário\n1;1;\"A;\tB\";3\n")
                                                 << QStringList {"2 1 1 [A; B] - 3,0000"} << QStringList {};
    QTest::newRow("bad rows reported, the others kept")
        << QByteArray("Lote;Item;Quantidade proposta;Valor unitário\n"
                      "x;1;;1\n"
                      "1;1,5;;1\n"
                      "1;2;1.5;1\n"
                      "1;3;;1,23456\n"
                      "1;4;2;\n")
        << QStringList {"6 1 4 [] 2,0000 -"}
        << QStringList {"2: o lote \"x\" não é um número inteiro.", "3: o item \"1,5\" não é um número inteiro.",
                        "4: quantidade proposta: \"1.5\" não é um número: use a vírgula para separar os decimais.",
                        "5: valor unitário: \"1,23456\" tem mais de quatro casas decimais."};
    // "Preço" is not taken for "Valor unitário". One problem at the header's line names all the
    // missing columns; "Quantidade proposta" is not among them, as a sheet may leave it out.
    QTest::newRow("header without the needed columns")
        << QByteArray("Marca;Preço\n1;2\n") << QStringList {}
        << QStringList {"1: A primeira linha da planilha deve nomear as colunas; faltam \"Lote\", \"Item\", "
                        "\"Valor unitário\"."};
    QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n;;\r\n") << QStringList {}
                           << QStringList {"0: A planilha está vazia."};
}

// Compares the problems before the entries, so a row refused by mistake shows its reason first.
void TestSpreadsheet::readEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    QList<ProposalSheet::Entry> read;
    QList<ProposalSheet::Problem> found;
    ProposalSheet::read(bytes, read, found);
    QStringList readText;
    for (const auto& e : read) {
        // The brand goes in with the last arg(), which fills its three places in one pass, so a
        // "%5" inside a brand would not be taken for a place.
        readText << QStringLiteral("%1 %2 %3 [%4] %5 %6")
                        .arg(e.line)
                        .arg(e.lot)
                        .arg(e.item)
                        .arg(e.brand, e.quantity.empty ? QStringLiteral("-") : e.quantity.valueText,
                             e.price.empty ? QStringLiteral("-") : e.price.valueText);
    }
    QCOMPARE(problemLines(found), problems);
    QCOMPARE(readText, entries);
}

// Runs with a QCoreApplication, without a display; the moc file below is needed as the Q_OBJECT
// class has no header of its own.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
