// The items' spreadsheet as a workbook: our export read back, cells of every type, and hostile
// workbooks refused with a message, within the limits, with nothing read.
#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetFile.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>
#include <QTest>

#include <zip.h>
#include <zlib.h>

namespace {

using Parts = QList<std::pair<QString, QByteArray>>;

// Writes an archive of parts; with lyingSize, the last part is stored deflated with that size declared instead.
bool writeArchive(const QString& fileName, const Parts& parts, qint64 lyingSize = -1)
{
    // APPEND_STATUS_CREATE starts a new archive, so parts left from an earlier call under the same
    // name do not carry over.
    zipFile zip = zipOpen64(QFile::encodeName(fileName).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray& bytes = parts.at(i).second;
        // The false size can only fall on the last part, which in workbook() is
        // xl/worksheets/sheet2.xml, the "Itens" sheet; the parts before it stay honest.
        const bool lie = lyingSize >= 0 && i == parts.size() - 1;
        zip_fileinfo info {};
        // The argument after the level is minizip's raw flag: with 1 it stores the bytes as they
        // come, already deflated, and expects the size and CRC at the close; with 0 it deflates
        // and counts by itself.
        if (zipOpenNewFileInZip2_64(zip, parts.at(i).first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, 9, lie ? 1 : 0, 0)
            != ZIP_OK)
            return false;
        if (!lie) {
            if (zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
                || zipCloseFileInZip(zip) != ZIP_OK)
                return false;
            continue;
        }
        // Zeroed so that zlib finds null allocators and uses its own.
        z_stream stream {};
        // Negative window bits give a bare deflate stream without the zlib header and trailer,
        // which is the form a zip entry holds; with positive bits a reader could not inflate the
        // part.
        deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is the worst case for this input, so the single deflate call with Z_FINISH
        // below has room to end the stream; the unused tail is then cut by total_out.
        QByteArray packed(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = uInt(packed.size());
        deflate(&stream, Z_FINISH);
        packed.truncate(int(stream.total_out));
        deflateEnd(&stream);
        // The CRC is taken over the plain bytes, as the zip format asks, and is the true one: the
        // declared size is the one false field of the entry.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
        if (zipWriteInFileInZip(zip, packed.constData(), unsigned(packed.size())) != ZIP_OK
            || zipCloseFileInZipRaw64(zip, ZPOS64_T(lyingSize), crc) != ZIP_OK)
            return false;
    }
    // Closing writes the central directory, without which the file cannot be opened as a zip.
    return zipClose(zip, nullptr) == ZIP_OK;
}

QByteArray xmlText(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A workbook as spreadsheet programs write it: a "Processo" sheet first, then "Itens" with sheetData, the shared
// strings given, styles 0 general, 1 a built-in date, 2 a date of our own code, 3 a number with decimals.
Parts workbook(const QByteArray& sheetData, const QStringList& strings)
{
    QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // A string's position in the list is the index that a cell with t="s" gives in its v element,
    // so the order of strings is part of each test's data.
    for (const QString& s : strings)
        shared += "<si><t xml:space=\"preserve\">" + xmlText(s) + "</t></si>";
    shared += "</sst>";
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // Kept with its final slash because the relationship types are appended to it; the r namespace
    // is the same address without the slash, hence chopped(1) below.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The order of the parts matters: hostile_data() removes xl/workbook.xml by its index 2 and
    // replaces the sheet through last(), and writeArchive() lies about the last one. The two
    // sheets are targeted by a relative and by an absolute path. A fifth style, number 4, has a
    // number format with "[Red]" and a quoted "d", letters that must not make it a date. sheetData
    // goes in unescaped, so a test can put anything there.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\""
             + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook " + main + " xmlns:r=\"" + rel.chopped(1)
             + "\"><sheets><sheet name=\"Processo\" sheetId=\"1\" r:id=\"rId1\"/>"
               "<sheet name=\"Itens\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\""
             + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel
             + "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel
             + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId4\" Type=\"" + rel
             + "styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><styleSheet " + main
             + "><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yy\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"[Red]#,##0.00&quot;d&quot;\"/></numFmts>"
               "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
               "<xf numFmtId=\"4\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", shared},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet " + main
             + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Órgão</t>"
               "</is></c></row></sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         "<?xml version=\"1.0\"?><worksheet " + main + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
}

// The header row of the tables below: Lote, Item, Marca, Quantidade proposta, Valor unitário as shared strings 0-4.
const QStringList headerStrings {"Lote", "Item", "Marca", "Quantidade proposta", "Valor unitário"};
// The v values index the shared strings, so a list passed with this row must begin with
// headerStrings; texts a test adds start at index 5. The header takes row 1 and the items start at
// row 2.
const QByteArray headerRow = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                             "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
                             "<c r=\"E1\" t=\"s\"><v>4</v></c></row>";

QByteArray itemRow(int row, const QByteArray& cells)
{
    const QByteArray r = QByteArray::number(row);
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>1</v></c><c r=\"B" + r + "\"><v>" + r + "</v></c>" + cells
        + "</row>";
}

// The outcome of a read flattened to text, so that a test compares whole lists at once and a
// mismatch shows readable lines.
struct Read
{
    bool ok = false;
    QString error;
    QStringList entries; // "line lot item [brand] quantity price"
    QStringList problems; // "line: reason"
};

// hostile() relies on the default of five items: the limits quoted in its reasons, such as 1005
// rows, are those reported for a process of that size, and another default may change them.
Read readSheet(const QString& fileName, int processItems = 5)
{
    Read result;
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    result.ok = SpreadsheetFile::read(fileName, processItems, entries, problems, &result.error);
    for (const auto& e : entries) {
        // The three numbers are filled one by one, the texts in a single call: that call replaces
        // its places in one pass, so a "%5" inside a brand would stay as it is. A missing quantity
        // or price shows as "-", as in "10 1 10 [800] - 12,5000".
        result.entries << QStringLiteral("%1 %2 %3 [%4] %5 %6")
                              .arg(e.line)
                              .arg(e.lot)
                              .arg(e.item)
                              .arg(e.brand, e.quantity.empty ? QStringLiteral("-") : e.quantity.valueText,
                                   e.price.empty ? QStringLiteral("-") : e.price.valueText);
    }
    for (const auto& p : problems)
        result.problems << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    return result;
}

} // namespace

// Tests SpreadsheetFile from the outside, through real files in one temporary directory. Two tests
// check what is read from good workbooks, and hostile() runs once for each row that hostile_data()
// adds.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row; a failure here skips that
    // run instead of letting it write to a directory that does not exist.
    void init() { QVERIFY(m_dir.isValid()); }
    void exportReadBack();
    void typedCells();
    void hostile_data();
    void hostile();

private:
    // Shared by all the tests and deleted with the object, so each test uses file names of its
    // own.
    QTemporaryDir m_dir;
};

// Our export read back: every item found by lot and item with the brand, quantity and price the file holds.
void TestWorkbook::exportReadBack()
{
    ClientDataSet items;
    items.loadFromFile(fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO")));
    // Set before the export because the check below is by position: the entries in the file and
    // the loop over items must follow the same order.
    items.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    const QString fileName = m_dir.filePath(QStringLiteral("itens.XLSX"));
    QString error;
    QVERIFY2(SpreadsheetFile::exportItems(items, fileName, &error), qPrintable(error));
    // Known by its content: the same bytes under a name of text are read as a workbook.
    const QString renamed = m_dir.filePath(QStringLiteral("itens.csv"));
    QVERIFY(QFile::rename(fileName, renamed));
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    QVERIFY2(SpreadsheetFile::read(renamed, items.recordCount(), entries, problems, &error), qPrintable(error));
    QCOMPARE(problems.size(), 0);
    // Must come before the loop, which takes entries.at(i) for each record and would run past the
    // end of a shorter list; a failed QCOMPARE leaves the function.
    QCOMPARE(entries.size(), items.recordCount());
    int i = 0;
    for (items.first(); !items.eof(); items.next(), ++i) {
        const ProposalSheet::Entry& entry = entries.at(i);
        QCOMPARE(entry.line, i + 2);
        QCOMPARE(entry.lot, items.fieldByName(QStringLiteral("NRO_LOTE")).asInteger());
        QCOMPARE(entry.item, items.fieldByName(QStringLiteral("NRO_ITEM")).asInteger());
        QCOMPARE(entry.brand, items.fieldByName(QStringLiteral("DES_MARCA")).asString());
        const double price = items.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat();
        // A price that is not above zero is expected back as an empty cell, not as a zero.
        QCOMPARE(entry.price.empty, !(price > 0));
        // The expected text goes through the same format and parse as a typed number, so the
        // comparison is between normalized texts and not between doubles.
        if (price > 0)
            QCOMPARE(entry.price.valueText, SheetNumber::parse(SheetNumber::format(price)).valueText);
    }
}

// Each type of cell a workbook holds, where a brand, a quantity or a price is read.
void TestWorkbook::typedCells()
{
    QStringList strings = headerStrings;
    // These get indexes 5 and 6. Both look like something else, a number with a leading zero and a
    // date, and must be read as the text they are.
    strings << "0800"
            << "12/10";
    // One row per case, numbered so that a result can be traced to its cell. In row 3 the runs "0"
    // and "07" join to "007" while the phonetic "x" is left out, and the long fractions are binary
    // noise around 0.0001 and 0.3, which must be rounded and not refused for their decimals as
    // 1E-5 is in row 9. Row 13 does not exist, so line numbers must come from the r attribute and
    // not from counting.
    const QByteArray sheet = headerRow + itemRow(2, "<c r=\"C2\" t=\"s\"><v>5</v></c><c r=\"E2\"><v>1234.56</v></c>")
        + itemRow(3,
                  "<c r=\"C3\" t=\"inlineStr\"><is><r><t>0</t></r><r><t>07</t></r><rPh><t>x</t></rPh></is></c>"
                  "<c r=\"D3\" s=\"3\"><v>1.0000000000000001E-4</v></c><c r=\"E3\"><v>0.30000000000000004</v></c>")
        + itemRow(4, "<c r=\"E4\" t=\"b\"><v>1</v></c>") + itemRow(5, "<c r=\"E5\" s=\"1\"><v>46000</v></c>")
        + itemRow(6, "<c r=\"E6\"><f>B6*2</f></c>") + itemRow(7, "<c r=\"E7\"><f>2*3</f><v>6</v></c>")
        + itemRow(8, "<c r=\"E8\" t=\"e\"><v>#DIV/0!</v></c>") + itemRow(9, "<c r=\"E9\"><v>1E-5</v></c>")
        + itemRow(10, "<c r=\"C10\"><v>800</v></c><c r=\"E10\" t=\"str\"><f>\"12,5\"</f><v>12,5</v></c>")
        + itemRow(11, "<c r=\"C11\" s=\"2\"><v>46307</v></c><c r=\"E11\"><v>1</v></c>")
        + itemRow(12, "<c r=\"C12\" t=\"s\"><v>6</v></c><c r=\"E12\" s=\"4\"><v>2</v></c>")
        + "<row r=\"14\"><c r=\"A14\" s=\"3\"/></row>" // formatted, empty: no row
        + itemRow(15, "<c r=\"E15\"><v>2.5</v></c>");
    const QString fileName = m_dir.filePath(QStringLiteral("tipos.xlsx"));
    QVERIFY(writeArchive(fileName, workbook(sheet, strings)));
    const Read read = readSheet(fileName);
    // The read succeeds although six rows are bad: a bad cell costs its own row and is reported,
    // and the others are still read.
    QVERIFY2(read.ok, qPrintable(read.error));
    // Dates are stored as day counts from 30/12/1899, so 46000 is 09/12/2025 and 46307 is
    // 12/10/2026; style 1 is a built-in date and style 2 a custom one. Row 11 has a valid price
    // but still gives no entry, because its brand is refused.
    QCOMPARE(read.problems,
             (QStringList {"4: valor unitário: a célula E4 tem um valor lógico (VERDADEIRO), não um número.",
                           "5: valor unitário: a célula E5 tem uma data (09/12/2025), não um número.",
                           "6: valor unitário: a célula E6 tem uma fórmula sem o valor calculado; abra a planilha "
                           "num programa de planilhas e salve-a de novo.",
                           "8: valor unitário: a célula E8 tem o erro #DIV/0!.",
                           "9: valor unitário: \"0,00001\" tem mais de quatro casas decimais.",
                           "11: marca: a célula C11 tem uma data (12/10/2026), não um texto."}));
    // A formula counts by its stored result: 6 in row 7, and the text "12,5" in row 10, read with
    // a decimal comma. The numeric brand 800 becomes text, and row 12 shows that style 4 is a
    // number.
    QCOMPARE(read.entries,
             (QStringList {"2 1 2 [0800] - 1234,5600", "3 1 3 [007] 0,0001 0,3000", "7 1 7 [] - 6,0000",
                           "10 1 10 [800] - 12,5000", "12 1 12 [12/10] - 2,0000", "15 1 15 [] - 2,5000"}));
}

void TestWorkbook::hostile_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<qint64>("lyingSize"); // -1: the archive tells the truth
    QTest::addColumn<QString>("reason"); // after "A planilha não pôde ser lida (" or in "Não foi possível ..."

    // Blanks are legal between rows and deflate to very little, so the size of the inflated part
    // is what gets this workbook refused.
    const QByteArray spaces(20 * 1024 * 1024, ' ');
    const QString part = QStringLiteral("a parte xl/worksheets/sheet2.xml");
    QTest::newRow("zip bomb: 20 MB of blanks in a part, declared")
        << workbook(headerRow + spaces, headerStrings) << qint64(-1)
        << part + " passa de 17 MB descompactada, mais do que uma planilha deste processo precisa";
    // minizip inflates no more than the archive claims: what is left is a part cut short.
    QTest::newRow("zip bomb: the archive claims 1 KB")
        << workbook(headerRow + spaces, headerStrings) << qint64(1024) << part + " está danificada";
    // last() is the "Itens" sheet, so the other parts remain valid and the message must name this
    // one.
    Parts notXml = workbook(headerRow, headerStrings);
    notXml.last().second = "PK isto não é XML <<<";
    QTest::newRow("a part that is not XML") << notXml << qint64(-1) << part + " não é XML válido (linha 1, coluna 1)";
    // The table holds five texts, indexes 0 to 4, so 99 points past its end.
    QTest::newRow("shared string out of range")
        << workbook(headerRow + itemRow(2, "<c r=\"C2\" t=\"s\"><v>99</v></c>"), headerStrings) << qint64(-1)
        << "a célula C2 aponta o texto compartilhado \"99\", que a planilha não tem";
    QTest::newRow("cell out of order") << workbook(
        headerRow + itemRow(2, "<c r=\"E2\"><v>1</v></c><c r=\"C2\"><v>2</v></c>"), headerStrings)
                                       << qint64(-1) << "a célula C2 vem fora de ordem na linha 2";
    QTest::newRow("cell reference of another row")
        << workbook(headerRow + itemRow(2, "<c r=\"C3\"><v>2</v></c>"), headerStrings) << qint64(-1)
        << "a célula \"C3\" não é uma célula da linha 2";
    // The row digits do not fit in 32 bits and the column is past XFD, the last of a sheet; the
    // reference must be refused as text, without wrapping round to some valid cell.
    QTest::newRow("huge cell reference") << workbook(headerRow + itemRow(2, "<c r=\"ZZZZ99999999999999\"><v>2</v></c>"),
                                                     headerStrings)
                                         << qint64(-1) << "a célula \"ZZZZ99999999999999\" não é uma célula da linha 2";
    // A sheet ends at row 1048576, so this is the first number past it.
    QTest::newRow("row past the last of a sheet")
        << workbook(headerRow + "<row r=\"1048577\"><c><v>1</v></c></row>", headerStrings) << qint64(-1)
        << "a linha \"1048577\" não existe numa planilha";
    QTest::newRow("rows out of order") << workbook(headerRow + itemRow(3, "") + itemRow(2, ""), headerStrings)
                                       << qint64(-1) << "a linha 2 da planilha vem depois da linha 3";
    // The message is about the DTD itself, so the refusal does not depend on the entity being
    // resolved.
    Parts entity = workbook(headerRow, headerStrings);
    entity.last().second = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                           "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>&e;</t></is></c></row>"
                           "</sheetData></worksheet>";
    QTest::newRow("external entity") << entity << qint64(-1) << part + " declara um DTD, que uma planilha não tem";
    // Rows without a number follow the one before.
    const QByteArray filledRow = "<row><c><v>1</v></c></row>";
    // With the header there are 1100 rows, over the limit of 1005 but only some 28 KB of XML, so
    // the row limit answers and not the size limit.
    QTest::newRow("more rows than the process needs")
        << workbook(headerRow + filledRow.repeated(1099), headerStrings) << qint64(-1)
        << "a planilha tem mais de 1005 linhas preenchidas, mais do que este processo precisa";
    // With the header this is exactly the 1048576 rows a sheet may have, but at 26 bytes a row it
    // is about 27 million bytes, so the size limit answers first.
    QTest::newRow("1,048,576 rows") << workbook(headerRow + filledRow.repeated(1048575), headerStrings) << qint64(-1)
                                    << part
            + " passa de 17 MB descompactada, mais do que uma planilha deste processo "
              "precisa";
    // Five header texts and 32160 empty ones make 32165, over the limit of 32160: empty texts
    // count too.
    QStringList manyTexts = headerStrings;
    for (int i = 0; i < 32160; ++i)
        manyTexts << QString();
    QTest::newRow("more texts than the process needs")
        << workbook(headerRow, manyTexts) << qint64(-1)
        << "a planilha tem mais de 32160 textos, mais do que uma planilha deste processo precisa";
    Parts noWorkbook = workbook(headerRow, headerStrings);
    // Index 2 is xl/workbook.xml in the list workbook() returns; the relationship in _rels/.rels
    // still points to it.
    noWorkbook.removeAt(2);
    QTest::newRow("no workbook part") << noWorkbook << qint64(-1)
                                      << "a parte xl/workbook.xml não existe; não é uma planilha do Excel (.xlsx)";
}

// A hostile workbook: a Portuguese message, nothing read.
void TestWorkbook::hostile()
{
    QFETCH(Parts, parts);
    QFETCH(qint64, lyingSize);
    QFETCH(QString, reason);
    const QString fileName = m_dir.filePath(QStringLiteral("hostil.xlsx"));
    // The data rows share this name, so the previous workbook is removed first; on the first row
    // there is nothing to remove and the result is ignored.
    QFile::remove(fileName);
    QVERIFY(writeArchive(fileName, parts, lyingSize));
    const Read read = readSheet(fileName);
    // Checked whichever way the read ends: rows read before the fault was found must not be handed
    // over.
    QVERIFY(read.entries.isEmpty());
    if (read.ok)
        QCOMPARE(read.problems, QStringList {"0: A planilha não pôde ser lida (" + reason + ")."});
    else
        QCOMPARE(read.error, "Não foi possível ler a planilha " + fileName + " (" + reason + ").");
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
