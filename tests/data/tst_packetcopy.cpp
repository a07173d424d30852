#include "PacketTestSupport.h"

#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

// The copy to the binary form that does not hold the rows (PacketWriter::copyAsBinary): rows are checked as reading
// checks them and passed on in batches as the bytes they were read from. Whatever the batches, the result must be
// what reading the packet whole and writing it gives, and a bad input must leave the target as it was.
class TestPacketCopy : public QObject
{
    Q_OBJECT

private slots:
    void sameAsReadAndWrite_data();
    void sameAsReadAndWrite();
    void largeFileInBatches_data();
    void largeFileInBatches();
    void faultAfterBatchesKeepsTarget();
};

namespace {

// About 3 MB, more than the reader's window holds at once, with a change log: rows 1 to 2,000 are first versions
// (state 1), rows 2,001 to 4,000 their later versions (state 8); texts of up to 1,500 bytes, some null, and in the
// later versions some "not changed".
QByteArray largePacket()
{
    constexpr quint32 half = 2000;
    PacketBytes bytes;
    bytes.header(2, 2 * half).field("N", 4, 1).field("T", 2, 0x49, 0, 1).widthParam(2000);
    bytes.u16(1).name("CHANGE_LOG").u16(4).u16(0x82).u32(3 * half);
    for (quint32 k = 1; k <= half; ++k)
        bytes.u32(half + k).u32(k).u32(8);
    for (quint32 r = 1; r <= 2 * half; ++r) {
        const bool version = r > half;
        const int text = r % 7 == 0 ? 1 : version && r % 5 == 0 ? 2 : 0; // null, not changed, value
        bytes.u8(version ? 8 : 1).u8(text << 2).u32(r);
        if (text == 0) {
            const int length = int(r * 37 % 1500);
            bytes.u16(length).text(QByteArray(length, char('a' + r % 26)));
        }
    }
    return bytes.bytes();
}

QByteArray readAndWrite(const QByteArray& bytes, int* records = nullptr, int* storedRows = nullptr)
{
    PacketReader reader;
    DataPacket packet;
    if (!reader.read(bytes, packet, QStringLiteral("teste.KRD")))
        qFatal("%s", qPrintable(reader.errorString()));
    QByteArray written;
    if (!PacketWriter().write(written, packet, PacketFormat::Binary))
        qFatal("write failed");
    if (records)
        *records = packet.recordCount();
    if (storedRows)
        *storedRows = packet.records().rowCount();
    return written;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestPacketCopy::sameAsReadAndWrite_data()
{
    QTest::addColumn<QString>("path");
    QStringList files;
    for (const QString& folder : {QStringLiteral("processos"), QStringLiteral("propostas")}) {
        QDirIterator it(fixturePath(folder), QDir::Files);
        while (it.hasNext())
            files.append(it.next());
    }
    if (haveConformance()) {
        QDirIterator it(conformancePath(QString()), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(u".md") && readError(fileBytes(path)).isEmpty())
                files.append(path);
        }
    }
    files.sort();
    for (const QString& path : std::as_const(files))
        QTest::newRow(qPrintable(path.section(u'/', -2))) << path;
}

// Every fixture and every real file that reads, binary or XML, in batches of one row, of a few rows and of the
// tool's size: the bytes and the counts of reading and writing, and for a binary file its own bytes (a real file
// re-saves byte for byte).
void TestPacketCopy::sameAsReadAndWrite()
{
    QFETCH(QString, path);
    const QByteArray input = fileBytes(path);
    int records = 0;
    int storedRows = 0;
    const QByteArray expected = readAndWrite(input, &records, &storedRows);
    for (const qsizetype batch : {qsizetype(1), qsizetype(300), PacketReader::defaultBatchBytes}) {
        PacketWriter writer;
        PacketReader reader;
        DataPacket head;
        QByteArray copied;
        QVERIFY2(writer.copyAsBinary(input, QStringLiteral("teste.KRD"), reader, copied, head, batch),
                 qPrintable(writer.errorString()));
        QCOMPARE(copied, expected);
        QCOMPARE(reader.recordCount(), records);
        QCOMPARE(reader.storedRowCount(), storedRows);
        if (reader.format() == PacketFormat::Binary && !path.endsWith(u"CUSTTREE"))
            QCOMPARE(copied, input);
    }
}

void TestPacketCopy::largeFileInBatches_data()
{
    QTest::addColumn<qsizetype>("batch");
    QTest::newRow("a row at a time") << qsizetype(1);
    QTest::newRow("64 KiB") << qsizetype(64 << 10);
    QTest::newRow("the tool's size") << PacketReader::defaultBatchBytes;
    QTest::newRow("3 MiB: the window grows to hold the batch") << qsizetype(3 << 20);
}

// From a file to a file, as the tool copies: batches that span the reader's refills of its window.
void TestPacketCopy::largeFileInBatches()
{
    QFETCH(qsizetype, batch);
    QTemporaryDir dir;
    // As the writer puts it (the built header leaves its data offset out), so that a copy gives it back whole.
    int records = 0;
    const QByteArray input = readAndWrite(largePacket(), &records);
    QCOMPARE(records, 2000);
    QVERIFY(input.size() > 2 * PacketReader::defaultBatchBytes);
    const QString source = dir.filePath(QStringLiteral("grande.PRO"));
    const QString target = dir.filePath(QStringLiteral("copia.PRO"));
    QVERIFY(writeFile(source, input));

    PacketWriter writer;
    PacketReader reader;
    DataPacket head;
    QVERIFY2(writer.copyAsBinary(source, reader, target, head, batch), qPrintable(writer.errorString()));
    QCOMPARE(fileBytes(target), input);
    QCOMPARE(reader.recordCount(), 2000);
    QCOMPARE(reader.storedRowCount(), 4000);
    QCOMPARE(head.records().rowCount(), 0); // the rows went across; none was kept
}

// A file cut after megabytes of rows passed on, and one whose change log turns out bad only after the last row:
// the copy refuses as reading does, the target keeps its bytes and no temporary file stays behind.
void TestPacketCopy::faultAfterBatchesKeepsTarget()
{
    QTemporaryDir dir;
    const QByteArray whole = largePacket();
    QByteArray badLog = whole;
    const qsizetype log = badLog.indexOf("CHANGE_LOG") + 10 + 8; // the first triplet
    const quint32 missingRow = 9999;
    std::memcpy(badLog.data() + log + 4, &missingRow, 4); // replaces a row past the last
    const QString target = dir.filePath(QStringLiteral("alvo.PRO"));
    QVERIFY(writeFile(target, "anterior"));
    for (const QByteArray& input : {whole.left(whole.size() - 500'000), badLog}) {
        const QString source = dir.filePath(QStringLiteral("danificado.PRO"));
        QVERIFY(writeFile(source, input));
        PacketReader wholeReader;
        DataPacket packet;
        QVERIFY(!wholeReader.read(source, packet));

        PacketWriter writer;
        PacketReader reader;
        DataPacket head;
        QVERIFY(!writer.copyAsBinary(source, reader, target, head, 64 << 10));
        QCOMPARE(writer.errorString(), wholeReader.errorString());
        QCOMPARE(fileBytes(target), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList {QStringLiteral("alvo.PRO"), QStringLiteral("danificado.PRO")}));
    }
}

QTEST_GUILESS_MAIN(TestPacketCopy)
#include "tst_packetcopy.moc"
