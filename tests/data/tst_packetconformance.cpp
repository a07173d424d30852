/*
 * Reads packets through PacketReader or ClientDataSet, writes them back through PacketWriter, and
 * compares the bytes, values or records with what is known beforehand. The _data slots name the
 * files or build the packets; load() turns a path into a DataPacket for the tests that compare
 * bytes, while the tests of records and refusals go through ClientDataSet, which reports a bad
 * file by throwing DataSetError. Tests that need the conformance set check for it before anything
 * else, and the ones on in-memory packets and shared fixtures run without it. The tests keep no
 * state between them, so they can run in any order.
 */
#include "PacketTestSupport.h"

#include "data/ClientDataSet.h"
#include "data/CodePage.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "platform/DataSetError.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

// Files written by other programs that use the format: each binary file must survive a re-save byte for byte,
// change log included, match its XML twin value for value, and a change log must give the records those
// programs show.
class TestPacketConformance : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name plus _data has made.
    // The two names must change together, or QFETCH finds no data.
    void binaryResave_data();
    void binaryResave();
    void binaryMatchesXmlTwin_data();
    void binaryMatchesXmlTwin();
    void engineXmlRewrite_data();
    void engineXmlRewrite();
    void changeLogView_data();
    void changeLogView();
    void nestedTableRefused();
    void adtChildrenAreOrdinaryFields();
    void xmlText_data();
    void xmlText();
    void unicodeTextOutsideTheCodePage();
    void sharedFixtures_data();
    void sharedFixtures();
};

namespace {

// The trailing slash matters: file names are appended to it directly.
const QString demo = QStringLiteral("Embarcadero+RADStudio10.4Demos/");

// Picks the binary packets by their first four bytes and not by extension, because files such as
// PARTLIST and CUSTTREE have none. The list is empty when the conformance set is absent.
QStringList binaryFiles()
{
    QStringList files;
    if (!haveConformance())
        return files;
    QDirIterator it(conformancePath(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (fileBytes(path).startsWith("\x96\x19\xE0\xBD"))
            files.append(path);
    }
    // QDirIterator promises no order; sorting keeps the test rows in the same order on each
    // machine.
    files.sort();
    return files;
}

// Stops the whole test program when the file does not read, so it suits only files that must read.
// Tests that expect a refusal use ClientDataSet and catch its exception instead.
DataPacket load(const QString& path, PacketReader* readerOut = nullptr)
{
    PacketReader reader;
    DataPacket packet;
    if (!reader.read(path, packet))
        qFatal("%s", qPrintable(reader.errorString()));
    // Copied after the read, so that the caller can still ask the reader which format it found.
    if (readerOut)
        *readerOut = reader;
    return packet;
}

// Every value of row as the XML form writes it, null as "<null>": equal texts mean equal values
// (doubles to the 16 digits the XML form keeps).
QList<QByteArray> rowTexts(const DataPacket& packet, int row, const QList<int>& columns)
{
    QList<QByteArray> texts;
    for (int c : columns)
        texts.append(packet.records().isNull(row, c) ? QByteArray("<null>") : packet.xmlText(row, c));
    return texts;
}

// Gives a field name the form it has as an XML attribute: an ASCII byte that is no letter, digit
// or underscore becomes an underscore, and bytes from 0x80 up stay. "State/Prov" becomes
// "State_Prov", and a name already in that form comes back unchanged, so both sides of a
// comparison can go through it.
QByteArray attrName(QByteArray name)
{
    for (char& c : name) {
        if (!QChar::isLetterOrNumber(uchar(c)) && c != '_' && uchar(c) < 0x80)
            c = '_';
    }
    return name;
}

} // namespace

void TestPacketConformance::binaryResave_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& path : binaryFiles()) {
        // CUSTTREE holds a nested table, which reading refuses; load() would end the program on
        // it. nestedTableRefused() covers it.
        if (!path.endsWith(u"CUSTTREE"))
            QTest::newRow(qPrintable(path.section(u'/', -2))) << path;
    }
}

// Change logs included: the stored rows, their states and the CHANGE_LOG come back as read.
void TestPacketConformance::binaryResave()
{
    // Comes before QFETCH because without the conformance set binaryFiles() is empty and the table
    // has no row to fetch from.
    SKIP_WITHOUT_CONFORMANCE();
    QFETCH(QString, path);
    const DataPacket packet = load(path);
    QByteArray saved;
    QVERIFY2(PacketWriter().write(saved, packet, PacketFormat::Binary), "write failed");
    QCOMPARE(saved, fileBytes(path));
}

void TestPacketConformance::binaryMatchesXmlTwin_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("firstRow"); // rows before it differ in the data itself
    QTest::addColumn<bool>("xmlFromBinary"); // writing XML from the binary gives the twin byte for byte
    const QStringList names = {"animals", "biolife",  "clients",  "country",  "custoly", "customer", "employee",
                               "events",  "holdings", "industry", "items",    "master",  "nextcust", "nextitem",
                               "nextord", "orders",   "parts",    "reservat", "vendors", "venues"};
    for (const QString& name : names) {
        // The first seven rows of biolife differ between its two files, so values are compared
        // from row 7 on, and the XML written from the binary cannot equal the twin.
        const bool biolife = name == u"biolife";
        QTest::newRow(qPrintable(name)) << conformancePath(demo + name + ".cds")
                                        << conformancePath(demo + name + ".xml") << (biolife ? 7 : 0) << !biolife;
    }
    // In this pair and the two after it the files come from different sources: the values must
    // agree, but not the bytes of the XML, so the last column is false.
    QTest::newRow("MyDataSet.xml (UTF-8) = parts.cds")
        << conformancePath(demo + "parts.cds")
        << conformancePath(QStringLiteral("flrizzato+DelphiAcademy/MyDataSet.xml")) << 0 << false;
    QTest::newRow("DFM country = country.xml")
        << conformancePath(QStringLiteral("Starina123+AllDelphiSource/XMLTransform_main.dfm.ClientDataSet1.cds"))
        << conformancePath(demo + "country.xml") << 0 << false;
    QTest::newRow("PARTLIST = parts.xml") << conformancePath(QStringLiteral("Starina123+AllDelphiSource/PARTLIST"))
                                          << conformancePath(demo + "parts.xml") << 0 << false;
}

void TestPacketConformance::binaryMatchesXmlTwin()
{
    SKIP_WITHOUT_CONFORMANCE();
    QFETCH(QString, binary);
    QFETCH(QString, xml);
    QFETCH(int, firstRow);
    QFETCH(bool, xmlFromBinary);
    PacketReader binaryReader;
    PacketReader xmlReader;
    const DataPacket fromBinary = load(binary, &binaryReader);
    const DataPacket fromXml = load(xml, &xmlReader);
    // Shows that the two files really went through different parsers; two files of one format
    // would make the comparison below prove little.
    QCOMPARE(binaryReader.format(), PacketFormat::Binary);
    QCOMPARE(xmlReader.format(), PacketFormat::Xml);
    // Must hold before the row loop, which uses one row number for both packets.
    QCOMPARE(fromXml.records().rowCount(), fromBinary.records().rowCount());

    // Fields are matched by the XML attribute name: custoly's XML lost the name "State/Prov".
    QList<int> binaryColumns;
    QList<int> xmlColumns;
    for (int c = 0; c < fromXml.fields().size(); ++c) {
        int match = -1;
        // Stops at the first binary field whose name fits; match stays -1 when there is none, and
        // the check below then fails with the name of the XML field.
        for (int b = 0; b < fromBinary.fields().size() && match < 0; ++b) {
            if (attrName(fromBinary.fields()[b].name) == attrName(fromXml.fields()[c].name))
                match = b;
        }
        QVERIFY2(match >= 0, fromXml.fields()[c].name.constData());
        QCOMPARE(fromXml.fields()[c].xmlType(), fromBinary.fields()[match].xmlType());
        QCOMPARE(fromXml.fields()[c].fieldType(), fromBinary.fields()[match].fieldType());
        QCOMPARE(fromXml.fields()[c].width(), fromBinary.fields()[match].width());
        // The two lists grow together, so the same position in both stands for the same field even
        // when the files order their fields differently.
        xmlColumns.append(c);
        binaryColumns.append(match);
    }
    for (int r = firstRow; r < fromXml.records().rowCount(); ++r)
        QCOMPARE(rowTexts(fromXml, r, xmlColumns), rowTexts(fromBinary, r, binaryColumns));

    if (xmlFromBinary) {
        QByteArray written;
        QVERIFY(PacketWriter().write(written, fromBinary, PacketFormat::Xml));
        QCOMPARE(written, fileBytes(xml));
    }
}

void TestPacketConformance::engineXmlRewrite_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("customer.xml") << conformancePath(demo + "customer.xml");
    // Can be here although its binary twin differs, since the file is compared only with itself.
    QTest::newRow("biolife.xml (memos with CR LF)") << conformancePath(demo + "biolife.xml");
    QTest::newRow("PROVFLAGS param elements")
        << conformancePath(QStringLiteral("MarcoDelphiBooks+MasteringDelphi6/cdsdatapacket.xml"));
    QTest::newRow("SQLdateTime, empty PARAMS")
        << conformancePath(QStringLiteral("MarcoDelphiBooks+MasteringDelphi7/cdsdatapacket.xml"));
    QTest::newRow("base64 graphics") << conformancePath(QStringLiteral("project-jedi+jvcl/images.xml"));
}

// An XML file of the conformance set without a change log, read and written again, comes out byte for byte.
void TestPacketConformance::engineXmlRewrite()
{
    SKIP_WITHOUT_CONFORMANCE();
    QFETCH(QString, path);
    const DataPacket packet = load(path);
    QByteArray written;
    QVERIFY(PacketWriter().write(written, packet, PacketFormat::Xml));
    QCOMPARE(written, fileBytes(path));
}

// An empty column limits the test to the record counts and the presence of the log. Otherwise row
// counts visible records from 0, not stored rows, and expected is the value's text or one of the
// markers "<null>" and "<not null>".
void TestPacketConformance::changeLogView_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    // md7-country: Canada changed to "marco" and back, an inserted-then-deleted "Brazilio", Brazil renamed.
    QTest::newRow("md7-country: modify chain back to Ottawa")
        << conformancePath(QStringLiteral("extra/md7-country.cds")) << 18 << "Capital" << 3 << "Ottawa";
    QTest::newRow("md7-country: Brazil") << conformancePath(QStringLiteral("extra/md7-country.cds")) << 18 << "Name"
                                         << 2 << "Brazil";
    QTest::newRow("rad-products: 206 stored rows")
        << conformancePath(QStringLiteral("extra/rad-products.cds")) << 8 << "" << 0 << "";
    QTest::newRow("webhub XML with deletes")
        << conformancePath(QStringLiteral("extra/webhub-whcontent.xml")) << 8 << "" << 0 << "";
    QTest::newRow("md7-customer") << conformancePath(QStringLiteral("extra/md7-customer.cds")) << 55 << "" << 0 << "";
    QTest::newRow("md7-orders") << conformancePath(QStringLiteral("extra/md7-orders.cds")) << 205 << "" << 0 << "";
    QTest::newRow("rad-icondata: unchanged blob from the earlier version")
        << conformancePath(QStringLiteral("extra/rad-icondata.cds")) << 8 << "Icon" << 7 << "<not null>";
    QTest::newRow("rad-icondata: never assigned reads as null")
        << conformancePath(QStringLiteral("extra/rad-icondata.cds")) << 8 << "ID" << 7 << "<null>";
}

void TestPacketConformance::changeLogView()
{
    SKIP_WITHOUT_CONFORMANCE();
    QFETCH(QString, path);
    QFETCH(int, records);
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(QString, expected);
    ClientDataSet dataSet;
    dataSet.loadFromFile(path);
    QCOMPARE(dataSet.recordCount(), records);
    QCOMPARE(dataSet.packet().recordCount(), records);
    // Without a change log in the file the counts would agree without the log having been applied.
    QVERIFY(dataSet.packet().param("CHANGE_LOG"));
    if (column.isEmpty())
        return;
    const int c = dataSet.packet().columnOf(column);
    QVERIFY(c >= 0);
    // recordRow() turns the position among visible records into the stored row that value() takes.
    // The two differ once the log hides rows, so passing row directly could read an old version.
    const QVariant value = dataSet.packet().value(dataSet.packet().recordRow(row), c);
    if (expected == u"<null>")
        QVERIFY(!value.isValid());
    else if (expected == u"<not null>")
        QVERIFY(value.isValid() && !value.toByteArray().isEmpty());
    else
        QCOMPARE(value.toString(), expected);
    // The record inserted and then deleted must not show up. A file without a Name column gives a
    // negative number here, and the loop does not run.
    const int name = dataSet.packet().columnOf(QStringLiteral("Name"));
    for (int r = 0; name >= 0 && r < dataSet.recordCount(); ++r)
        QVERIFY(dataSet.packet().value(dataSet.packet().recordRow(r), name).toString() != u"Brazilio");
}

void TestPacketConformance::nestedTableRefused()
{
    SKIP_WITHOUT_CONFORMANCE();
    ClientDataSet dataSet;
    try {
        dataSet.loadFromFile(conformancePath(QStringLiteral("Starina123+AllDelphiSource/CUSTTREE")));
        // Reached only when the load did not throw.
        QFAIL("a nested table was read");
    } catch (const DataSetError& e) {
        QVERIFY2(e.message().contains(u"tabela aninhada"), qPrintable(e.message()));
        QVERIFY(e.message().contains(u"CUSTTREE"));
    }
    // A failed load must leave the data set closed, not open on half a packet.
    QVERIFY(!dataSet.isActive());
}

void TestPacketConformance::adtChildrenAreOrdinaryFields()
{
    SKIP_WITHOUT_CONFORMANCE();
    ClientDataSet dataSet;
    dataSet.loadFromFile(conformancePath(QStringLiteral("extra/md7-adtdemo.cds")));
    QStringList names;
    for (const auto& field : dataSet.fields())
        names.append(field->fieldName());
    QCOMPARE(names, (QStringList {"ID", "LastName", "FirstName"}));
    // The data set leaves the ADT descriptor out of its fields, but the packet keeps it as a
    // column. So LastName is at 1 in the data set's list, while packet index 1 is the descriptor
    // and index 2 is a child that points back to it.
    QCOMPARE(dataSet.packet().fields()[1].xmlType(), QStringLiteral("ADT"));
    QCOMPARE(dataSet.packet().fields()[2].parent, 1);
    // DEFAULT_ORDER 3 counts the ADT descriptor: it orders by its first child.
    QStringList order;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        order.append(dataSet.fieldByName(QStringLiteral("LastName")).asString());
    // QStringList::sort() compares code units, with case counting and no locale rules; the data
    // set's order has to agree with that.
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(order, sorted);
    // The loop above left the data set past its last record, so it must be moved to a record
    // before a field is read.
    QVERIFY(dataSet.locate(QStringLiteral("ID"), 1));
    QVERIFY(dataSet.fieldByName(QStringLiteral("LastName")).asString().contains(QChar(0xF9))); // byte F9, no LCID
}

void TestPacketConformance::xmlText_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored"); // the bytes a binary file gets
    // Builds a packet of one string field and one row. The value goes in as it stands, so a row
    // that needs escapes or references must write them itself.
    const auto packet = [](const QByteArray& declaration, const QByteArray& lcid, const QByteArray& value) {
        return "<?xml version=\"1.0\"" + declaration
            + " standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
              "<FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS LCID=\""
            + lcid + "\"/></METADATA><ROWDATA><ROW S=\"" + value + "\"/></ROWDATA></DATAPACKET>";
    };
    QTest::newRow("raw Windows-1252") << packet("", "1046", "S\xE3o Jo\xE3o") << u"São João"_qs
                                      << QByteArray("S\xE3o Jo\xE3o");
    // The two bytes C3 A3 are one character in UTF-8, U+00E3, which code page 1252 stores as the
    // single byte E3.
    QTest::newRow("UTF-8 declared") << packet(" encoding=\"UTF-8\"", "1046", "S\xC3\xA3o Jo\xC3\xA3o") << u"São João"_qs
                                    << QByteArray("S\xE3o Jo\xE3o");
    // 227 and hexadecimal E3 are the same character, and 4A is "J": decimal and hexadecimal
    // references must both be resolved before the text is stored.
    QTest::newRow("character reference") << packet("", "1046", "S&#227;o &amp; &#x4A;o&#xE3;o") << u"São & João"_qs
                                         << QByteArray("S\xE3o & Jo\xE3o");
    // Bytes 81 and 9D must become U+0081 and U+009D and turn back into the same bytes, or a
    // re-save would change the data.
    QTest::newRow("byte 1252 leaves undefined")
        << packet("", "1046", "a\x81\x9D") << u"a\u0081\u009D"_qs << QByteArray("a\x81\x9D");
    QTest::newRow("Cyrillic code page from LCID 1049")
        << packet("", "1049", "\xCC\xEE\xF1\xEA\xE2\xE0") << u"Москва"_qs << QByteArray("\xCC\xEE\xF1\xEA\xE2\xE0");
    // XML turns a literal line break inside an attribute into a space, while the references 13 and
    // 10 stay CR and LF. So only the break between "b" and "c" is lost.
    QTest::newRow("line breaks kept as references")
        << packet("", "1046", "a&#013;&#010;b\nc") << u"a\r\nb c"_qs << QByteArray("a\r\nb c");
    QString utf16 = QString::fromUtf8(packet(" encoding=\"UTF-16\"", "1046", "S\xC3\xA3o"));
    // The mark FF FE announces the low byte first, which is how a little-endian machine lays out
    // the units of utf16(). Each unit takes two bytes, hence size() * 2.
    QTest::newRow("UTF-16 with byte order mark")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)
        << u"São"_qs << QByteArray("S\xE3o");
}

// XML text arrives in the packet's code page whatever the document's encoding, and the bytes a binary
// file keeps are those of that code page.
void TestPacketConformance::xmlText()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    // Looks for the LCID as the packet lambda spells it. The Cyrillic row needs code page 1251,
    // which depends on the converters of the build.
    if (xml.contains("LCID=\"1049\"") && !CodePage::isSupported(1251))
        QSKIP("this build has no converter for code page 1251 (its refusal: tst_packetmalformed)");
    PacketReader reader;
    DataPacket packet;
    QVERIFY2(reader.read(xml, packet, QStringLiteral("t.xml")), qPrintable(reader.errorString()));
    QCOMPARE(packet.value(0, 0).toString(), text);
    QCOMPARE(packet.records().bytes(0, 0).toByteArray(), stored);
    QByteArray binary;
    QVERIFY(PacketWriter().write(binary, packet, PacketFormat::Binary));
    DataPacket again;
    // Reads with the reader that has just read the XML, so nothing of the first read may carry
    // over into the second.
    QVERIFY(reader.read(binary, again, QStringLiteral("t.cds")));
    QCOMPARE(again.value(0, 0).toString(), text);
}

// Unicode text that the code page cannot hold makes the XML form UTF-8, so that nothing is lost.
void TestPacketConformance::unicodeTextOutsideTheCodePage()
{
    DataPacket packet;
    packet.setParams({PacketParam::fromInt("LCID", 1046)});
    // The code page 1252 given here has no "Ł" and no "ź", though it has the dash and "ã"; one
    // character outside it is enough to need UTF-8.
    packet.setFields({DataPacket::makeField(QStringLiteral("NOME"), FieldType::WideString, 20, 1252)});
    const QString name = QStringLiteral("Łódź – São");
    const int row = packet.appendRecord();
    // A WideString value is kept as UTF-16 units, so the ten characters of name take 20 bytes.
    packet.records().setBytes(row, 0, QByteArrayView(reinterpret_cast<const char*>(name.utf16()), name.size() * 2));
    for (const PacketFormat format : {PacketFormat::Xml, PacketFormat::Binary}) {
        QByteArray bytes;
        QVERIFY(PacketWriter().write(bytes, packet, format));
        if (format == PacketFormat::Xml)
            QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET"));
        PacketReader reader;
        DataPacket reread;
        QVERIFY2(reader.read(bytes, reread, QStringLiteral("u")), qPrintable(reader.errorString()));
        QCOMPARE(reread.value(0, 0).toString(), name);
        // The type has to survive along with the text: a plain string field would be limited to
        // the code page.
        QCOMPARE(reread.fields()[0].xmlType(), QStringLiteral("string.uni"));
    }
}

// An empty error means that the file must load with the given number of records. Otherwise error
// is how the message must end, and records is not looked at.
void TestPacketConformance::sharedFixtures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("error");
    QTest::newRow("CP_000123 lots 1, 2, 12") << "processos/CP_000123_2026.KRD" << 6 << "";
    QTest::newRow("CP_000124 XML, raw Windows-1252") << "processos/CP_000124_2026.KRD" << 5 << "";
    QTest::newRow("PL_000045") << "processos/PL_000045_2026.KRD" << 5 << "";
    QTest::newRow("PL_000046 i2 and Money") << "processos/PL_000046_2026.KRD" << 3 << "";
    QTest::newRow("PL_1234567") << "processos/PL_1234567_2026.KRD" << 3 << "";
    QTest::newRow("proposal with change log") << "propostas/PL_000045_2026_12123123000199.PRO" << 5 << "";
    QTest::newRow("clean proposal") << "propostas/CP_000124_2026_52998224725.PRO" << 5 << "";
    // This row and the next two lie under invalidos but are well-formed packets: their fault is in
    // the content, so the load must accept them.
    QTest::newRow("QTD_PRODUTO as string (refused by the grid check)") << "invalidos/PL_000047_2026.KRD" << 1 << "";
    QTest::newRow("without NRO_COTACAO") << "invalidos/CP_000048_2026.KRD" << 1 << "";
    QTest::newRow("hostile supplier number") << "invalidos/CP_000124_2026_x.PRO" << 5 << "";
    QTest::newRow("cut at two thirds") << "invalidos/PL_000049_2026.KRD" << 0
                                       << "o arquivo termina antes do fim do pacote, ao ler o campo \"NRO_LOTE\" do "
                                          "registro 3.";
}

void TestPacketConformance::sharedFixtures()
{
    QFETCH(QString, path);
    QFETCH(int, records);
    QFETCH(QString, error);
    ClientDataSet dataSet;
    try {
        dataSet.loadFromFile(fixturePath(path));
        QVERIFY2(error.isEmpty(), "a broken file was read");
        QCOMPARE(dataSet.recordCount(), records);
        QCOMPARE(dataSet.packet().codePage(), 1252);
    } catch (const DataSetError& e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
        // The message is checked at both ends, the file name in the system's own separators and
        // the reason; the byte position between them is left open.
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Arquivo \"%1\", byte ").arg(QDir::toNativeSeparators(fixturePath(path)))),
                 qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(error), qPrintable(e.message()));
        QVERIFY(!dataSet.isActive());
    }
}

// Runs the tests with a core application, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPacketConformance)
#include "tst_packetconformance.moc"
