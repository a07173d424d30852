/*
 * Feeds damaged packets, binary and XML, to the reader and compares the message it gives, then
 * checks how the writer fails on a full device or an oversized value. Most inputs are built in
 * memory, by a chain of binary writes or by wrapping XML fragments in a complete document, and a
 * few start from files on disk. Tables of named cases pair input bytes with the exact expected
 * text, so a changed wording or a shifted byte position fails a case. The later tests also set
 * limits on work and memory, and check that text in a code page is either read faithfully or
 * refused.
 */
#include "PacketTestSupport.h"

#include "data/CodePage.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"

#include <QElapsedTimer>
#include <QTest>

// Broken and hostile input: every case ends in a Portuguese message naming the file and the place,
// never in a crash, a hang or an allocation the input does not pay for.
class TestPacketMalformed : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, except that a slot ending in _data fills the table
    // for the slot of the same name, which then runs once per row. Rename both together, or QFETCH
    // finds no columns.
    void truncatedAtEveryOffset_data();
    void truncatedAtEveryOffset();
    void brokenBinary_data();
    void brokenBinary();
    void brokenXml_data();
    void brokenXml();
    void xmlRecordsBoundedByInput();
    void changeLogChainsFollowedOnce();
    void writeFailsPartWay_data();
    void writeFailsPartWay();
    void valueTooLongForItsField();
    void codePageWithoutConverter();
    void textInvalidInItsCodePage_data();
    void textInvalidInItsCodePage();
};

namespace {

// Passed to the direct reads below and expected at the start of the messages, so the literal
// "teste.KRD" in the tables must stay equal to it.
const QString name = QStringLiteral("teste.KRD");

QByteArray xmlPacket(const QByteArray& fields, const QByteArray& rows, const QByteArray& params = "<PARAMS/>")
{
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields
        + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// An integer field, so a case can provoke a value error with a single letter.
const QByteArray oneField = "<FIELD attrname=\"N\" fieldtype=\"i4\"/>";

} // namespace

void TestPacketMalformed::truncatedAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one r8 field") << smallPacket();
    QTest::newRow("string, integer, memo, date-time") << mixedPacket();
    // These files belong to a separate collection that may not be installed; without it the test
    // runs on the built packets and the fixture alone.
    if (haveConformance()) {
        QTest::newRow("engine file nextcust.cds")
            << fileBytes(conformancePath(QStringLiteral("Embarcadero+RADStudio10.4Demos/nextcust.cds")));
        QTest::newRow("engine file nextcust.xml")
            << fileBytes(conformancePath(QStringLiteral("Embarcadero+RADStudio10.4Demos/nextcust.xml")));
    }
    // The test reads each prefix from its start, so the cost grows with the square of the size.
    // 900 bytes mean 900 reads and about 400,000 bytes in all.
    QTest::newRow("fixture proposal with change log")
        << fileBytes(fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"))).left(900);
}

void TestPacketMalformed::truncatedAtEveryOffset()
{
    QFETCH(QByteArray, bytes);
    // The first four bytes are the number 0xBDE01996 in little-endian order, as the header case in
    // brokenBinary_data writes it. The flag is taken from the uncut bytes, so it also holds for
    // cuts shorter than the mark itself.
    const bool binary = bytes.startsWith("\x96\x19\xE0\xBD");
    // Starts at 0, the empty file, and stops one byte short of the whole, so each length tried is
    // a real cut and must be refused.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QString error = readError(bytes.left(n));
        QVERIFY2(!error.isEmpty(), qPrintable(QStringLiteral("a packet cut at %1 bytes was read").arg(n)));
        // Copying has to stop with the same message as reading. It is compared for binary input
        // only.
        if (binary)
            QCOMPARE(copyError(bytes.left(n)), error);
        QVERIFY2(error.startsWith(QStringLiteral("Arquivo \"%1\"").arg(name)), qPrintable(error));
        // The fixed header takes 24 bytes. From there on a cut falls in the fields, params or
        // rows, and the message must give a byte position; a shorter cut may be reported without
        // one.
        if (binary && n >= 24)
            QVERIFY2(error.contains(u", byte "), qPrintable(error));
    }
    // Proves that the cuts caused the errors above, since the same bytes read without error when
    // whole. Input of 900 bytes or more skips this check, which includes the fixture shortened to
    // exactly 900.
    if (bytes.size() < 900) // the last row is whole only in the uncut files
        QCOMPARE(readError(bytes), QString());
}

void TestPacketMalformed::brokenBinary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const PacketBytes oneR8 = PacketBytes().header(1, 1).field("V", 8, 4).u16(0);

    // The one message in this table without a byte or line, since an empty file has no place to
    // point at.
    QTest::newRow("empty file") << QByteArray() << "Arquivo \"teste.KRD\": o arquivo está vazio.";
    // Without the binary mark the place is given as a line, as for XML, and not as a byte.
    QTest::newRow("neither binary nor XML")
        << QByteArray("PK\x03\x04 zip")
        << "Arquivo \"teste.KRD\", linha 1: o conteúdo não é um pacote de dados, nem binário nem XML.";
    // The header is written number by number here so that its size can be wrong. The slots are:
    // mark at byte 0, header size at 8, column count at 12, row count at 14, 24 bytes in total.
    // The positions in the next two cases follow from this.
    QTest::newRow("header size below 24")
        << PacketBytes().u32(0xBDE01996).u16(1).u16(0).u32(8).u16(0).u32(0).u32(3).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 8: tamanho de cabeçalho inválido (8).";
    // One row of 10 bytes follows a count of 2147483647. The message must point at the count in
    // the header, not at the missing second row, so the count has to be weighed against the bytes
    // present before rows are read.
    QTest::newRow("absurd row count")
        << PacketBytes().header(1, 0x7FFFFFFF).field("V", 8, 4).u16(0).u8(0).u8(0).f64(1).bytes()
        << "Arquivo \"teste.KRD\", byte 14: o cabeçalho anuncia 2147483647 registros, mais do que cabem no arquivo.";
    QTest::newRow("absurd column count")
        << PacketBytes().header(0xFFFF, 0).field("V", 8, 4).bytes()
        << "Arquivo \"teste.KRD\", byte 12: o cabeçalho anuncia 65535 campos, mais do que cabem no arquivo.";
    // A field takes 10 bytes here: a length byte, the one-letter name, then four 16-bit numbers
    // for size, type, attributes and param count. The error gives byte 24, where the field starts,
    // not the place of its count.
    QTest::newRow("absurd field param count")
        << PacketBytes().header(1, 0).field("V", 8, 4, 0, 60000).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 24: o campo \"V\" anuncia 60000 parâmetros, mais do que cabem no arquivo.";
    // Header 24 plus field 10 puts the packet's own param count at byte 34.
    QTest::newRow("absurd dataset param count")
        << PacketBytes().header(1, 0).field("V", 8, 4).u16(50000).bytes()
        << "Arquivo \"teste.KRD\", byte 34: o pacote anuncia 50000 parâmetros, mais do que cabem no arquivo.";
    // Position 54 adds up as 34, plus 2 for the param count, 14 for the name with its length byte,
    // 2 for the element size and 2 for the type. At 2 bytes an element the announced array would
    // need 2 GB.
    QTest::newRow("array param past the end") << PacketBytes()
                                                     .header(1, 0)
                                                     .field("V", 8, 4)
                                                     .u16(1)
                                                     .name("DEFAULT_ORDER")
                                                     .u16(2)
                                                     .u16(0x82)
                                                     .u32(0x40000000)
                                                     .bytes()
                                              << "Arquivo \"teste.KRD\", byte 54: o parâmetro \"DEFAULT_ORDER\" "
                                                 "anuncia 1073741824 elementos, mais do que cabem no arquivo.";
    // The length itself is at byte 42: 36 plus 2 for the name, 2 for the prefix size and 2 for the
    // type.
    QTest::newRow("string param past the end")
        << PacketBytes().header(1, 0).field("V", 8, 4).u16(1).name("X").u16(4).u16(0x49).u32(0xFFFFFF00).bytes()
        << "Arquivo \"teste.KRD\", byte 42: o parâmetro \"X\" anuncia 4294967040 bytes, mais do que restam no arquivo.";
    // The 16-bit number before the type gives the width of the length prefix. Width 3 must be
    // refused before a length is read with it.
    QTest::newRow("param prefix of 3 bytes")
        << PacketBytes().header(1, 0).field("V", 8, 4).u16(1).name("X").u16(3).u16(0x49).u8(0).bytes()
        << "Arquivo \"teste.KRD\", byte 42: o parâmetro \"X\" tem um prefixo de tamanho inválido (3 bytes).";
    // The row starts at 36 with a status byte and a byte of null flags, so the length is at 38.
    // Added to the position after it in 32 bits, 42 + 4294967280 would wrap round to 26 and seem
    // to fit, so the check must not overflow.
    QTest::newRow("memo value past the end")
        << PacketBytes().header(1, 1).field("M", 4, 0x4B).u16(0).u8(0).u8(0).u32(0xFFFFFFF0).text("abc").bytes()
        << "Arquivo \"teste.KRD\", byte 38: o valor do campo \"M\" no registro 1 anuncia 4294967280 bytes, mais do que "
           "restam no arquivo.";
    QTest::newRow("unknown type")
        << PacketBytes().header(1, 0).field("R", 4, 0x0F).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 24: o campo \"R\" tem um tipo desconhecido (tipo 0x000f, tamanho 4).";
    // The type number is the one used for the 4-byte integers in other cases. Only the size is
    // wrong, so type and size must be checked as a pair.
    QTest::newRow("integer of 3 bytes")
        << PacketBytes().header(1, 0).field("I", 3, 1).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 24: o campo \"I\" tem um tipo desconhecido (tipo 0x0001, tamanho 3).";
    QTest::newRow("nested table")
        << PacketBytes().header(2, 0, 2).field("T", 1, 0x050E).field("C", 4, 1).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 24: o campo \"T\" é uma tabela aninhada, que este programa não lê.";
    // For this type the size slot holds the number of child fields. It announces 5 while only "C"
    // comes after it.
    QTest::newRow("ADT with more children than fields")
        << PacketBytes().header(2, 0, 2).field("A", 5, 0x010C).field("C", 4, 1).u16(0).bytes()
        << "Arquivo \"teste.KRD\", byte 24: o campo \"A\" anuncia 5 subcampos, mas o pacote não tem tantos campos "
           "depois dele.";
    // CHANGE_LOG is an array of 4-byte numbers in groups of three: the new row, the row it
    // replaces, and a third number that is 8 throughout these tests. Rows count from 1, so 9 is
    // out of range here. Faults in the log are reported at byte 34, where the packet's params
    // begin, not at the entry.
    QTest::newRow("change log citing a missing row") << PacketBytes()
                                                            .header(1, 1)
                                                            .field("V", 8, 4)
                                                            .u16(1)
                                                            .name("CHANGE_LOG")
                                                            .u16(4)
                                                            .u16(0x82)
                                                            .u32(3)
                                                            .u32(9)
                                                            .u32(1)
                                                            .u32(8)
                                                            .u8(0)
                                                            .u8(0)
                                                            .f64(1)
                                                            .bytes()
                                                     << "Arquivo \"teste.KRD\", byte 34: o registro de alterações "
                                                        "(CHANGE_LOG) cita a linha 9 de um pacote de 1 linhas.";
    // The three entries say that row 2 replaces 1, row 3 replaces 2 and row 2 replaces 3. Row 2 is
    // therefore the new version of both 1 and 3, and it is this double role that gets reported.
    QTest::newRow("change log in a loop") << PacketBytes()
                                                 .header(1, 3)
                                                 .field("V", 8, 4)
                                                 .u16(1)
                                                 .name("CHANGE_LOG")
                                                 .u16(4)
                                                 .u16(0x82)
                                                 .u32(9)
                                                 .u32(2)
                                                 .u32(1)
                                                 .u32(8)
                                                 .u32(3)
                                                 .u32(2)
                                                 .u32(8)
                                                 .u32(2)
                                                 .u32(3)
                                                 .u32(8)
                                                 .u8(1)
                                                 .u8(0)
                                                 .f64(1)
                                                 .u8(9)
                                                 .u8(0)
                                                 .f64(2)
                                                 .u8(9)
                                                 .u8(0)
                                                 .f64(3)
                                                 .bytes()
                                          << "Arquivo \"teste.KRD\", byte 34: o registro de alterações (CHANGE_LOG) "
                                             "faz da linha 2 a nova versão de duas linhas.";
    // Rows of one r8 field with the given states, and a CHANGE_LOG.
    const auto withLog = [](const QList<quint8>& states, const QList<quint32>& log) {
        PacketBytes bytes;
        // The array length counts numbers, not entries, so two entries announce 6. The param stays
        // the first one after a single one-letter field, which keeps byte 34 right for each case
        // built here.
        bytes.header(1, quint32(states.size()))
            .field("V", 8, 4)
            .u16(1)
            .name("CHANGE_LOG")
            .u16(4)
            .u16(0x82)
            .u32(quint32(log.size()));
        for (quint32 v : log)
            bytes.u32(v);
        for (qsizetype r = 0; r < states.size(); ++r)
            bytes.u8(states[r]).u8(0).f64(double(r + 1));
        return bytes.bytes();
    };
    // Every row replaces another: no first version is left, and the file would read as no record at all.
    QTest::newRow("change log where every row replaces another")
        << withLog({9, 9}, {1, 2, 8, 2, 1, 8})
        << "Arquivo \"teste.KRD\", byte 34: o registro de alterações (CHANGE_LOG) forma um ciclo na linha 1.";
    // Row 1 is a proper first version, so looking for a missing first version would not find this
    // loop. Row 2 stands as the new row in two entries, and the message is about that, not about a
    // cycle.
    QTest::newRow("change log looping after a first version")
        << withLog({1, 9, 9}, {2, 1, 8, 3, 2, 8, 2, 3, 8})
        << "Arquivo \"teste.KRD\", byte 34: o registro de alterações (CHANGE_LOG) faz da linha 2 a nova versão de duas "
           "linhas.";
    // Rows 2 and 3 both claim to replace row 1, which would split one record into two latest
    // versions.
    QTest::newRow("change log replacing a version twice")
        << withLog({1, 8, 8}, {2, 1, 8, 3, 1, 8})
        << "Arquivo \"teste.KRD\", byte 34: o registro de alterações (CHANGE_LOG) substitui a linha 1 duas vezes.";
    // The shortest cycle, a single entry. Row 1 is untouched by the log, so the packet still has a
    // readable record and must be refused all the same.
    QTest::newRow("change log of a row replacing itself")
        << withLog({0, 8}, {2, 2, 8})
        << "Arquivo \"teste.KRD\", byte 34: o registro de alterações (CHANGE_LOG) forma um ciclo na linha 2.";
    Q_UNUSED(oneR8);
}

void TestPacketMalformed::brokenBinary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString message = readError(bytes);
    QCOMPARE(message, error);
    // The copy that passes rows on as read refuses alike, also when the fault comes after rows it passed on.
    QCOMPARE(copyError(bytes), message);
}

void TestPacketMalformed::brokenXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("entity expansion (DOCTYPE)")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
                      "\"&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n<DATAPACKET Version=\"2.0\"/>")
        << "Arquivo \"teste.KRD\", linha 2: declarações de tipo de documento (DOCTYPE) e entidades não são aceitas.";
    QTest::newRow("undeclared entity") << xmlPacket(oneField, "<ROW N=\"&lol;\"/>")
                                       << "Arquivo \"teste.KRD\", linha 1: entidade \"&lol;\" não aceita: só as cinco "
                                          "entidades do XML e referências de caractere são lidas.";
    QString deep;
    QByteArray fields = "<FIELD attrname=\"L\" fieldtype=\"i4\"/>";
    // Builds from the inside out: A0 wraps the integer field and A99 ends up outermost. Each pass
    // adds a FIELD and a FIELDS level, so with the three elements around them the innermost field
    // is 204 levels deep.
    for (int i = 0; i < 100; ++i)
        fields = "<FIELD attrname=\"A" + QByteArray::number(i) + "\" fieldtype=\"ADT\"><FIELDS>" + fields
            + "</FIELDS></FIELD>";
    QTest::newRow("deep nesting") << xmlPacket(fields, "")
                                  << "Arquivo \"teste.KRD\", linha 1: elementos aninhados em excesso.";
    QTest::newRow("tag never closed") << QByteArray("<DATAPACKET Version=\"2.0\"><METADATA")
                                      << "Arquivo \"teste.KRD\", linha 1: o XML termina no meio de uma marca.";
    // The value has no closing quote and runs on through "/>" to the "<" of </ROWDATA>. Stopping
    // there puts the error near its cause instead of at the next quote far below or the end of the
    // file.
    QTest::newRow("attribute value never closed")
        << xmlPacket(oneField, "<ROW N=\"1/>")
        << "Arquivo \"teste.KRD\", linha 1: \"<\" sem escape num valor de atributo (aspas sem fechamento?).";
    // The quotation is cut at 20 characters and so runs on into the closing tags. A change to that
    // limit changes this text.
    QTest::newRow("text between elements")
        << xmlPacket(oneField, "<ROW N=\"1\"/>texto")
        << "Arquivo \"teste.KRD\", linha 1: texto inesperado fora dos elementos: \"texto</ROWDATA></DAT\".";
    QTest::newRow("another root")
        << QByteArray("<?xml version=\"1.0\"?>\n\n<html><body/></html>")
        << "Arquivo \"teste.KRD\", linha 3: o elemento raiz é <html>, não <DATAPACKET>: não é um pacote de dados.";
    QTest::newRow("unknown field type") << xmlPacket(
        "<FIELD attrname=\"X\" fieldtype=\"blob9\"/>",
        "") << "Arquivo \"teste.KRD\", linha 1: o campo \"X\" tem um tipo desconhecido (\"blob9\").";
    QTest::newRow("nested table") << xmlPacket(
        "<FIELD attrname=\"X\" fieldtype=\"nested\"/>",
        "") << "Arquivo \"teste.KRD\", linha 1: o campo \"X\" é uma tabela aninhada, que este programa não lê.";
    QTest::newRow("value of no field") << xmlPacket(
        oneField, "<ROW Z=\"1\"/>") << "Arquivo \"teste.KRD\", linha 1: atributo \"Z\" não corresponde a nenhum campo.";
    QTest::newRow("repeated attribute") << xmlPacket(oneField, "<ROW N=\"1\" N=\"2\"/>")
                                        << "Arquivo \"teste.KRD\", linha 1: atributo \"N\" repetido.";
    QTest::newRow("not an integer") << xmlPacket(
        oneField,
        "<ROW N=\"12a\"/>") << "Arquivo \"teste.KRD\", linha 1: valor inválido \"12a\" no campo \"N\" (inteiro).";
    // 40000 is a sound number but above 32767, the largest value for two bytes. It must be
    // refused, not wrapped to a negative one.
    QTest::newRow("integer out of range")
        << xmlPacket("<FIELD attrname=\"N\" fieldtype=\"i2\"/>", "<ROW N=\"40000\"/>")
        << "Arquivo \"teste.KRD\", linha 1: valor inválido \"40000\" no campo \"N\" (inteiro).";
    // Eight digits with month and day in their usual ranges, but February has no day 30: the date
    // is checked against the calendar, not just for its form.
    QTest::newRow("impossible date")
        << xmlPacket("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW D=\"20260230\"/>")
        << "Arquivo \"teste.KRD\", linha 1: valor inválido \"20260230\" no campo \"D\" (data AAAAMMDD).";
    // The type is called "bin.hex", yet the value is read as base64, where "@" is not a valid
    // character.
    QTest::newRow("bad base64") << xmlPacket("<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
                                             "<ROW B=\"@@@\"/>")
                                << "Arquivo \"teste.KRD\", linha 1: valor inválido \"@@@\" no campo \"B\" (base64).";
    QTest::newRow("content after the packet") << xmlPacket(oneField, "") + "<x/>"
                                              << "Arquivo \"teste.KRD\", linha 1: conteúdo depois de </DATAPACKET>.";
    // The number is well formed, but 0xD800 is half of a UTF-16 pair and not a character on its
    // own.
    QTest::newRow("surrogate character reference")
        << xmlPacket(oneField, "<ROW N=\"&#xD800;\"/>")
        << "Arquivo \"teste.KRD\", linha 1: referência de caractere inválida \"&#xD800;\".";
    // 1114112 is 0x110000, one past the last Unicode code point, so this pins the upper limit
    // exactly.
    QTest::newRow("character reference past Unicode")
        << xmlPacket(oneField, "<ROW N=\"&#1114112;\"/>")
        << "Arquivo \"teste.KRD\", linha 1: referência de caractere inválida \"&#1114112;\".";
    QTest::newRow("wrong end tag") << QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS></FIELD>")
                                   << "Arquivo \"teste.KRD\", linha 1: esperava <FIELD> ou </FIELDS>.";
    QTest::newRow("CDATA")
        << xmlPacket(oneField, "<![CDATA[x]]>")
        << "Arquivo \"teste.KRD\", linha 1: marca inesperada \"<!\" (seções CDATA e declarações não são aceitas).";
    QTest::newRow("rows without ROWDATA end") << QByteArray("<DATAPACKET><METADATA><FIELDS>" + oneField
                                                            + "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW N=\"1\"/>")
                                              << "Arquivo \"teste.KRD\", linha 1: o XML termina antes de </ROWDATA>.";
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"klingon-8\"?><DATAPACKET/>")
        << "Arquivo \"teste.KRD\", linha 1: a codificação \"klingon-8\" declarada no XML é desconhecida.";
    // The replace touches only the XML declaration, since DATAPACKET spells its attribute with a
    // capital and gives 2.0. Byte 0xE3 opens a three-byte UTF-8 sequence that "o" cannot continue;
    // a declared encoding is held to, with no fallback to another one.
    QTest::newRow("UTF-8 declared, Latin-1 bytes")
        << xmlPacket("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"9\"/>", "<ROW S=\"S\xE3o\"/>")
               .replace("version=\"1.0\"", "version=\"1.0\" encoding=\"UTF-8\"")
        << "Arquivo \"teste.KRD\", linha 1: texto que não é UTF-8 válido.";
    QTest::newRow("error line counted")
        << xmlPacket(oneField, "\n<ROW N=\"1\"/>\n\n<ROW N=\"x\"/>")
        << "Arquivo \"teste.KRD\", linha 4: valor inválido \"x\" no campo \"N\" (inteiro).";
}

void TestPacketMalformed::brokenXml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QCOMPARE(readError(bytes), error);
}

// A few bytes per "<ROW/>" must not claim kilobytes per record: 2,000 r8 fields and 20,000 empty rows
// would need 330 MB of records from a file of 200 KB.
void TestPacketMalformed::xmlRecordsBoundedByInput()
{
    // Each empty row costs 6 bytes of input but would claim 2,000 values of 8 bytes, 16,000 in
    // all.
    QByteArray fields;
    for (int i = 0; i < 2000; ++i)
        fields += "<FIELD attrname=\"F" + QByteArray::number(i) + "\" fieldtype=\"r8\"/>";
    QByteArray rows;
    for (int i = 0; i < 20000; ++i)
        rows += "<ROW/>";
    const QString message = readError(xmlPacket(fields, rows));
    // Only the end of the message is compared, so this test does not fix the place at which the
    // reader gives up.
    QVERIFY2(message.contains(u"registros demais para o tamanho do arquivo."), qPrintable(message));
}

// One record edited 60,000 times, its first version last in the file and every version "not changed": following
// the chain once per row would take billions of steps; the reader must finish at once.
void TestPacketMalformed::changeLogChainsFollowedOnce()
{
    constexpr quint32 rows = 60000;
    PacketBytes bytes;
    // The array holds 3 numbers for each of the 59,999 replacements, 179,997 in all.
    bytes.header(1, rows).field("V", 4, 1).u16(1).name("CHANGE_LOG").u16(4).u16(0x82).u32(3 * (rows - 1));
    // Row rows is the first version, row 1 the latest: row k replaces row k + 1.
    for (quint32 k = rows - 1; k >= 1; --k)
        bytes.u32(k).u32(k + 1).u32(8);
    for (quint32 r = 1; r <= rows; ++r) {
        // A flag byte of 2 marks the single field as having no value of its own, and no value
        // bytes follow. Only the last row carries the 7, so the reader has to get it through the
        // whole chain. Walked afresh from each row, that is 60000 * 59999 / 2, about 1.8 billion
        // steps.
        if (r < rows)
            bytes.u8(r == 1 ? 8 : 9).u8(2);
        else
            bytes.u8(1).u8(0).u32(7);
    }
    QElapsedTimer timer;
    timer.start();
    PacketReader reader;
    DataPacket packet;
    QVERIFY2(reader.read(bytes.bytes(), packet, name), qPrintable(reader.errorString()));
    // A wide limit, so that a slow machine passes while work that grows with the square of the
    // rows should not.
    QVERIFY(timer.elapsed() < 20000);
    QCOMPARE(packet.recordCount(), 1);
    // The log counts rows from 1 and the packet from 0, so the latest version, row 1, is index 0.
    QCOMPARE(packet.recordRow(0), 0);
    QCOMPARE(packet.value(0, 0).toLongLong(), qint64(7));
    // The value found through the chain must not be written back over the row: value() gives 7
    // while the stored status still says that the row has none.
    QCOMPARE(packet.records().storedStatus(0, 0), RecordStore::Status::Blank);
}

void TestPacketMalformed::writeFailsPartWay_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("limit");
    // -1: the last byte is refused.
    for (const qint64 limit : {0LL, 23LL, 24LL, 500LL, -1LL}) {
        QTest::addRow("binary, fails after %lld", limit) << int(PacketFormat::Binary) << limit;
        QTest::addRow("XML, fails after %lld", limit) << int(PacketFormat::Xml) << limit;
    }
}

void TestPacketMalformed::writeFailsPartWay()
{
    QFETCH(int, format);
    QFETCH(qint64, limit);
    PacketReader reader;
    DataPacket packet;
    QVERIFY(reader.read(fixturePath(QStringLiteral("processos/PL_000045_2026.KRD")), packet));
    QByteArray whole;
    // Writes to memory first, which shows that the packet can be written in this format and gives
    // the size for the -1 case. There only the very last byte fails, so a writer that ignored the
    // result of its final write would be caught.
    QVERIFY(PacketWriter().write(whole, packet, PacketFormat(format)));
    FailDevice device(limit < 0 ? whole.size() - 1 : limit);
    PacketWriter writer;
    // The name passed in is what the message shows, since a device has no file name of its own
    // that the writer could rely on.
    QVERIFY(!writer.write(&device, packet, PacketFormat(format), QStringLiteral("CP_000001_2026_1.PRO")));
    QCOMPARE(writer.errorString(), QStringLiteral("Arquivo \"CP_000001_2026_1.PRO\": falha ao gravar (disco cheio)."));
}

void TestPacketMalformed::valueTooLongForItsField()
{
    DataPacket packet;
    packet.setFields({DataPacket::makeField(QStringLiteral("DES_MARCA"), FieldType::String, 100, 1252)});
    const int row = packet.appendRecord();
    // The store takes 300 bytes for a field declared with 100, so the writer is the one to enforce
    // the width. It must fail and not cut the value short.
    packet.records().setBytes(row, 0, QByteArray(300, 'x'));
    QByteArray bytes;
    PacketWriter writer;
    QVERIFY(!writer.write(bytes, packet, PacketFormat::Binary));
    // No name was given to this write, so the message starts without the "Arquivo" part.
    QCOMPARE(writer.errorString(),
             QStringLiteral("o valor do campo \"DES_MARCA\" no registro 1 é longo demais (300 bytes) para o campo."));
}

// Qt without ICU (the Windows build) converts no code page but 1252 here: a Cyrillic packet is then refused,
// in both forms, instead of showing its text as 1252 letters. Where the converter exists the packet reads.
void TestPacketMalformed::codePageWithoutConverter()
{
    // Asked at run time, so the same test expects success or refusal depending on the converters
    // of the Qt it runs with.
    const bool readable = CodePage::isSupported(1251);
    const QByteArray xml = xmlPacket("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                     "<ROW S=\"\xCC\xEE\xF1\xEA\xE2\xE0\"/>", "<PARAMS LCID=\"1049\"/>");
    DataPacket packet;
    packet.setParams({PacketParam::fromInt("LCID", 1049)});
    packet.setFields({DataPacket::makeField(QStringLiteral("S"), FieldType::String, 20, 1251)});
    packet.records().setBytes(packet.records().appendRow(), 0, QByteArray("\xCC\xEE\xF1\xEA\xE2\xE0"));
    QByteArray binary;
    // Must succeed with or without a converter: the binary form stores the bytes as they are, and
    // only reading has to understand them.
    QVERIFY(PacketWriter().write(binary, packet, PacketFormat::Binary));

    for (const QByteArray& bytes : {xml, binary}) {
        PacketReader reader;
        DataPacket read;
        // Both forms must agree with isSupported. The XML names its code page only through LCID
        // 1049, while the binary packet also has it on the field.
        QCOMPARE(reader.read(bytes, read, name), readable);
        if (readable) {
            QCOMPARE(read.value(0, 0).toString(), u"Москва"_qs);
        } else {
            QVERIFY2(reader.errorString().contains(
                         QStringLiteral("o texto do pacote está na página de código 1251, que esta instalação do "
                                        "programa não sabe ler.")),
                     qPrintable(reader.errorString()));
        }
    }
}

// A binary value whose bytes are no text of a multi-byte code page (a lead byte without its trail byte, as Windows-1252
// text read as Korean has) would be shown with a character lost and could not be written as XML and read back: it is
// refused at reading, and text that is Korean reads and goes through both forms.
void TestPacketMalformed::textInvalidInItsCodePage_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text"); // empty: refused
    // Each Korean letter takes two bytes, C7 D1 and B1 B9, followed by plain ASCII. The space also
    // matters to the test, which turns it into "_" when it uses the value as a name.
    QTest::newRow("Korean text") << QByteArray("\xC7\xD1\xB1\xB9 1") << u"\uD55C\uAD6D 1"_qs;
    QTest::newRow("lead byte at the end") << QByteArray("SAPUC\xCD") << QString();
    // 0xE1 opens a two-byte letter, and "t" (0x74) is not a valid second byte for it. This is the
    // fault in the middle of a value, where the case above has it at the end.
    QTest::newRow("lead byte before a letter") << QByteArray("inform\xE1tica") << QString();
}

void TestPacketMalformed::textInvalidInItsCodePage()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    if (!CodePage::isSupported(949))
        QSKIP("this build has no converter for code page 949 (such packets are refused: codePageWithoutConverter)");
    DataPacket packet;
    packet.setParams({PacketParam::fromInt("LCID", 1042)});
    packet.setFields({DataPacket::makeField(QStringLiteral("S"), FieldType::String, 20, 949)});
    packet.records().setBytes(packet.records().appendRow(), 0, value);
    QByteArray binary;
    QVERIFY(PacketWriter().write(binary, packet, PacketFormat::Binary));
    // The same bytes in an XML document without an encoding, as value and as a param's name.
    const QByteArray asValue = xmlPacket("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                         "<ROW S=\"" + value + "\"/>", "<PARAMS LCID=\"1042\"/>");
    // An attribute name cannot hold a space and should start with a letter, hence the "_" and the
    // leading X. The row holds a plain "a", so only the name can cause a refusal.
    const QByteArray asName = xmlPacket("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>", "<ROW S=\"a\"/>",
                                        "<PARAMS LCID=\"1042\" X" + QByteArray(value).replace(' ', '_') + "=\"1\"/>");

    PacketReader reader;
    DataPacket read;
    const bool ok = reader.read(binary, read, name);
    // The binary message names field and record. The XML one speaks of the packet's text in
    // general, because the fault may also lie in a param's name, which belongs to no record.
    if (text.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(reader.errorString().endsWith(
                     u"o valor do campo \"S\" no registro 1 não é um texto válido na página de código 949."_qs),
                 qPrintable(reader.errorString()));
        for (const QByteArray& xml : {asValue, asName}) {
            QVERIFY(!reader.read(xml, read, name));
            QVERIFY2(reader.errorString().contains(u"não é um texto válido na página de código 949 do pacote."_qs),
                     qPrintable(reader.errorString()));
        }
        return;
    }
    for (const QByteArray& xml : {asValue, asName})
        QVERIFY2(reader.read(xml, read, name), qPrintable(reader.errorString()));
    // Read once more because the loop above left the last XML packet in "read", whose value is
    // "a". The checks below need the one that came from the binary form.
    QVERIFY2(reader.read(binary, read, name), qPrintable(reader.errorString()));
    QVERIFY2(ok, qPrintable(reader.errorString()));
    QCOMPARE(read.value(0, 0).toString(), text);
    QByteArray xml;
    QVERIFY(PacketWriter().write(xml, read, PacketFormat::Xml));
    DataPacket again;
    QVERIFY2(reader.read(xml, again, name), qPrintable(reader.errorString()));
    // Compares raw bytes, not text, so the way out to XML and back must restore the exact code
    // page 949 encoding.
    QCOMPARE(again.records().bytes(0, 0).toByteArray(), value);
}

// Needs only a core application, so the test runs without a display. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPacketMalformed)
#include "tst_packetmalformed.moc"
