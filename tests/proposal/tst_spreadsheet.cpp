#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalSheet.h"
#include "proposal/SheetNumber.h"
#include "proposal/SpreadsheetText.h"
#include "support/TestPaths.h"

#include <QTest>

using SpreadsheetText::Row;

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
    void exportedRows();
    void readEntries_data();
    void readEntries();
};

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
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).cells, table.at(i));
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
    QCOMPARE(rows.size(), table.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).cells, table.at(i));
        QCOMPARE(rows.at(i).line, lines.at(i));
    }
}

void TestSpreadsheet::openQuoteIsRefused()
{
    QList<Row> rows;
    QString error;
    QVERIFY(!SpreadsheetText::read("a;b\r\n1;\"aberto\r\n2;3\r\n", rows, &error));
    QCOMPARE(error, QStringLiteral("Linha 2: as aspas abertas nesta linha não se fecham até o fim do arquivo."));
    QVERIFY(rows.isEmpty());
}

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
    QTest::newRow("thousands dots") << "1.234.567,89"
                                    << "1234567,8900"
                                    << "";
    QTest::newRow("thousands without decimals") << "1.500"
                                                << "1500,0000"
                                                << "";
    QTest::newRow("currency and blanks") << " R$ 1.234,56 "
                                         << "1234,5600"
                                         << "";
    QTest::newRow("no-break space") << "R$\u00A012,00"
                                    << "12,0000"
                                    << "";
    QTest::newRow("leading zeros") << "0012"
                                   << "12,0000"
                                   << "";
    QTest::newRow("comma first") << ",5"
                                 << "0,5000"
                                 << "";
    QTest::newRow("negative") << "-3,2"
                              << "-3,2000"
                              << "";
    QTest::newRow("empty") << "  "
                           << ""
                           << "";
    QTest::newRow("five decimals") << "1,23456"
                                   << ""
                                   << "\"1,23456\" tem mais de quatro casas decimais.";
    QTest::newRow("dot decimal") << "12.5"
                                 << ""
                                 << "\"12.5\" não é um número: use a vírgula para separar os decimais.";
    QTest::newRow("misplaced dot") << "1.23,4"
                                   << ""
                                   << "\"1.23,4\" não é um número.";
    QTest::newRow("text") << "abc"
                          << ""
                          << "\"abc\" não é um número.";
    QTest::newRow("two commas") << "1,2,3"
                                << ""
                                << "\"1,2,3\" não é um número.";
    QTest::newRow("too large") << "123456789012"
                               << ""
                               << "\"123456789012\" é grande demais.";
}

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

void TestSpreadsheet::exportedRows()
{
    ClientDataSet items;
    items.loadFromFile(fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO")));
    items.setIndexFieldNames(QString::fromLatin1(ProcessRecord::INDEX_PROCESSO));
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
    for (items.first(); !items.eof(); items.next(), ++i) {
        const ProposalSheet::Entry& entry = entries.at(i);
        QVERIFY(entry.line >= i + 2); // an especificação with line breaks takes more lines
        QCOMPARE(entry.lot, items.fieldByName(QStringLiteral("NRO_LOTE")).asInteger());
        QCOMPARE(entry.item, items.fieldByName(QStringLiteral("NRO_ITEM")).asInteger());
        QCOMPARE(entry.brand, items.fieldByName(QStringLiteral("DES_MARCA")).asString());
        const double price = items.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat();
        QCOMPARE(entry.price.empty, !(price > 0));
    }
}

void TestSpreadsheet::readEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries"); // "line lot item [brand] quantity price"
    QTest::addColumn<QStringList>("problems"); // "line: reason"
    QTest::newRow("columns in another order, extra and trailing empty columns, blank lines")
        << QByteArray("\r\nValor unitário;Outra;ITEM;lote;Marca;;\r\n1,5;x;1;2;Acme;;\r\n;;;;;;\r\n\r\n"
                      "2;;0002;1;;;\r\n")
        << QStringList {"3 2 1 [Acme] - 1,5000", "6 1 2 [] - 2,0000"} << QStringList {};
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
    QTest::newRow("header without the needed columns")
        << QByteArray("Marca;Preço\n1;2\n") << QStringList {}
        << QStringList {"1: A primeira linha da planilha deve nomear as colunas; faltam \"Lote\", \"Item\", "
                        "\"Valor unitário\"."};
    QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n;;\r\n") << QStringList {}
                           << QStringList {"0: A planilha está vazia."};
}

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
        readText << QStringLiteral("%1 %2 %3 [%4] %5 %6")
                        .arg(e.line)
                        .arg(e.lot)
                        .arg(e.item)
                        .arg(e.brand, e.quantity.empty ? QStringLiteral("-") : e.quantity.valueText,
                             e.price.empty ? QStringLiteral("-") : e.price.valueText);
    }
    QStringList foundText;
    for (const auto& p : found)
        foundText << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    QCOMPARE(foundText, problems);
    QCOMPARE(readText, entries);
}

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
