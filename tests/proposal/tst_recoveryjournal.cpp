/*
 * Writes recovery journals through Writer, cuts or changes their bytes, and checks what read(),
 * refusal() and offer() make of them. The helpers that build a journal also give the offsets of
 * its records, so a test can damage the file at an exact place; write() then puts the changed
 * bytes on disk. From there read() fills a Contents, refusal() compares its origin with the file
 * opened now, and offer() words the question when nothing is refused. The values of origin() and
 * entry() are fixed, because their times and names reappear in the expected Portuguese texts.
 */
#include "support/FullDisk.h"
#include "support/OwnDataFolder.h"

#include "platform/Clock.h"
#include "proposal/RecoveryJournal.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>
#include <variant>

using namespace RecoveryJournal;

// The recovery journal as a file: what a crash, a power cut or a changed disk leaves is read back as the proposals
// that were whole, never as other values; a journal of other work is refused with its reason.
class TestRecoveryJournal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before any init(), so the data folder is already redirected when
    // folder() is first asked for.
    void initTestCase();
    // Qt Test calls this before each test function and, for a test with data, before each of its
    // rows.
    void init();
    void valuesComeBackBitForBit();
    void tornOrChangedTail_data();
    void tornOrChangedTail();
    void refusedJournals_data();
    void refusedJournals();
    void fileHashAfterTheFirstProposals_data();
    void fileHashAfterTheFirstProposals();
    void offerText();
    void fullDiskKeepsWhatWasWhole();
    void folderIsTheUsersDataFolder();

private:
    static Origin origin();
    static Entry entry(qint64 item, double price);
    using Record = std::variant<Entry, QByteArray>; // a proposal, or the hash of the origin's file
    // A journal of origin and records, read back; starts gets the offset of each record and the end.
    QByteArray journal(const Origin& origin, const QList<Record>& records, QList<qsizetype>& starts);
    QByteArray threeEntries(qsizetype* lastRecordStart);
    QByteArray hashAfterFirstEntry(qsizetype* hashStart, qsizetype* hashEnd);
    QString write(const QByteArray& bytes);

    // Holds the journals the tests write under fixed names; a QTemporaryDir deletes its folder
    // when it is destroyed.
    QTemporaryDir m_dir;
    // Handed to useOwnDataFolder() as the place of the data folder, and kept apart from the
    // journals in m_dir.
    QTemporaryDir m_dados;
};

// The work the journals belong to. The expected refusals repeat its file name, without the folder,
// and its supplier number. A test that needs other work copies this origin and changes one field,
// so a difference in the result can be traced to that field.
Origin TestRecoveryJournal::origin()
{
    Origin o;
    o.file = QStringLiteral("/pasta/CP_000124_2026.KRD");
    o.fileHash = "ab12";
    o.fileSize = 48213;
    // Not a whole second: the 125 milliseconds make the journal carry a moment with a fraction.
    o.fileModified = QDateTime(QDate(2026, 3, 4), QTime(16, 59, 58, 125), Qt::UTC);
    o.supplierNumber = QStringLiteral("11222333000181");
    o.supplierName = QStringLiteral("Fornecedor Ltda");
    return o;
}

// The values follow from item and price: entry(2, 0.345) has quantity 3, total 3 * 0.345 and the
// time 17:07, two minutes after 17:05. The expected texts show the time of the last proposal kept,
// so one proposal gives 17:06, two give 17:07 and three give 17:08. The accents in the brand make
// the journal carry text outside ASCII.
Entry TestRecoveryJournal::entry(qint64 item, double price)
{
    Entry e;
    e.lot = 1;
    e.item = item;
    e.values = {QStringLiteral("Marca ção %1").arg(item), 3, price, 3 * price};
    e.recordedAt = QDateTime(QDate(2026, 3, 4), QTime(17, 5), Qt::UTC).addSecs(60 * item);
    return e;
}

void TestRecoveryJournal::initTestCase()
{
    useOwnDataFolder(m_dados.path());
}

void TestRecoveryJournal::init()
{
    // Removes the whole folder, so nothing left there by one test reaches the next. This depends
    // on initTestCase() having run first.
    QDir(folder()).removeRecursively();
}

// Every call writes the same file, so a later call replaces what an earlier returned path pointed
// to. A failed or short write ends the program, since a test run on half the bytes would blame the
// reader.
QString TestRecoveryJournal::write(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("x.diario"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The QFile closes when it goes out of scope here, so the bytes are flushed before the caller
    // opens the path.
    return path;
}

// Lets the real Writer produce the bytes, so the tests need no second copy of the layout. starts
// is appended to, not cleared: from an empty list, n records give n + 1 offsets, the first being
// the end of the header and origin, the last the size of the file. The offsets are right only if
// an append has handed its bytes to the file by the time it returns.
QByteArray TestRecoveryJournal::journal(const Origin& origin, const QList<Record>& records, QList<qsizetype>& starts)
{
    const QString path = m_dir.filePath(QStringLiteral("escrito.diario"));
    // Without this, the journal of an earlier call would still lie under the same name when
    // start() runs.
    QFile::remove(path);
    Writer writer;
    if (!writer.start(path, origin))
        qFatal("cannot write the journal");
    for (const Record& record : records) {
        // A new QFileInfo each time, because one kept across the loop could go on answering with
        // the size it cached.
        starts.append(QFileInfo(path).size());
        const bool written = std::holds_alternative<Entry>(record)
            ? writer.append(std::get<Entry>(record))
            : writer.appendFileHash(std::get<QByteArray>(record));
        if (!written)
            qFatal("cannot write the journal");
    }
    starts.append(QFileInfo(path).size());
    writer.close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the journal");
    return file.readAll();
}

// Three records give four offsets, and the one at index 2 is where the third begins. The bytes
// from there to the end are that record alone.
QByteArray TestRecoveryJournal::threeEntries(qsizetype* lastRecordStart)
{
    QList<qsizetype> starts;
    const QByteArray bytes = journal(origin(), {entry(1, 1.5), entry(2, 0.345), entry(3, 1234567.8912)}, starts);
    *lastRecordStart = starts.at(2);
    return bytes;
}

// The journal of a first proposal recorded before the file's hash was known: the origin without it, the first
// proposal, the hash as a record of its own, the second proposal.
QByteArray TestRecoveryJournal::hashAfterFirstEntry(qsizetype* hashStart, qsizetype* hashEnd)
{
    // Clearing the hash makes start() write an origin without it; the same hash then follows
    // through appendFileHash().
    Origin withoutHash = origin();
    withoutHash.fileHash.clear();
    QList<qsizetype> starts;
    // Record 0 is the first proposal, 1 the hash and 2 the second proposal, so offsets 1 and 2
    // enclose the hash record: what comes before them holds one proposal, what comes after holds
    // the other.
    const QByteArray bytes = journal(withoutHash, {entry(1, 1.5), origin().fileHash, entry(2, 0.345)}, starts);
    *hashStart = starts.at(1);
    *hashEnd = starts.at(2);
    return bytes;
}

// Each number goes into the quantity, unit price and total of an entry of its own, and the entries
// must come back in the order they were written.
void TestRecoveryJournal::valuesComeBackBitForBit()
{
    const QString path = m_dir.filePath(QStringLiteral("valores.diario"));
    // Numbers that a short decimal text would spoil: 0.1 + 0.2 is 0.30000000000000004, not 0.3,
    // 1.0 / 3 has no finite decimal form, and -0.0 differs from 0.0 by its sign bit alone.
    const QList<double> values {0.1 + 0.2, 1.0 / 3, 1e-300, 123456789.0123, 1.04, -0.0, 5e15 + 0.5};
    Writer writer;
    QVERIFY(writer.start(path, origin()));
    for (const double v : values) {
        Entry e = entry(1, v);
        e.values.quantity = v;
        e.values.total = v;
        QVERIFY2(writer.append(e), qPrintable(writer.errorString()));
    }
    writer.close();
    Contents contents;
    QString error;
    QVERIFY2(read(path, contents, error), qPrintable(error));
    QCOMPARE(contents.entries.size(), values.size());
    QVERIFY(!contents.damaged);
    for (int i = 0; i < values.size(); ++i) {
        const ProposalRules::Values& got = contents.entries.at(i).values;
        // Compares the bytes, because QCOMPARE on doubles accepts a small relative difference and
        // -0.0 equals 0.0. fromRawData() does not copy, which is fine here as both numbers outlive
        // the comparison.
        QCOMPARE(QByteArray::fromRawData(reinterpret_cast<const char*>(&got.unitPrice), sizeof(double)),
                 QByteArray::fromRawData(reinterpret_cast<const char*>(&values.at(i)), sizeof(double)));
        QCOMPARE(got.quantity, values.at(i));
        QCOMPARE(got.brand, QStringLiteral("Marca ção 1"));
    }
    QCOMPARE(contents.origin.supplierName, QStringLiteral("Fornecedor Ltda"));
    QCOMPARE(contents.origin.file, origin().file);
}

// One row for each length from 0 to one byte less than the record, then one for each byte changed.
// A cut at the full size would be the undamaged journal, so the loop stops before it.
void TestRecoveryJournal::tornOrChangedTail_data()
{
    QTest::addColumn<int>("cut"); // bytes kept of the last record; -1: whole, one byte flipped
    QTest::addColumn<int>("flip"); // offset in the last record of the flipped byte
    qsizetype start = 0;
    const qsizetype size = threeEntries(&start).size() - start;
    for (int cut = 0; cut < size; ++cut)
        QTest::addRow("cut after %d bytes of the last record", cut) << cut << -1;
    for (int flip = 0; flip < size; ++flip)
        QTest::addRow("byte %d of the last record flipped", flip) << -1 << flip;
}

// A power cut may leave the last record cut anywhere, a failing disk may change a byte: the whole records before it
// come back, the rest is dropped and said to be, and no value is ever read from the damaged bytes.
void TestRecoveryJournal::tornOrChangedTail()
{
    QFETCH(int, cut);
    QFETCH(int, flip);
    qsizetype start = 0;
    QByteArray bytes = threeEntries(&start);
    // A row uses one of the two columns and holds -1 in the other. Offsets count from the start of
    // the third record: a cut of 5 keeps two whole proposals and five bytes of the third.
    if (cut >= 0)
        bytes.truncate(start + cut);
    else
        bytes[start + flip] = char(bytes.at(start + flip) ^ 0x10);

    Contents contents;
    QString error;
    // A damaged end is no failure of read(): it succeeds and reports the loss in contents.damaged.
    QVERIFY2(read(write(bytes), contents, error), qPrintable(error));
    QCOMPARE(contents.entries.size(), 2);
    QCOMPARE(contents.entries.at(0).values.unitPrice, 1.5);
    QCOMPARE(contents.entries.at(1).values.unitPrice, 0.345);
    QCOMPARE(contents.entries.at(1).item, 2);
    // A cut at 0 ends the file exactly where a record ends, which is the same as a journal of two
    // proposals, so there is no damage to report. The rows that flip a byte have cut -1 and must
    // report it.
    QCOMPARE(contents.damaged, cut != 0);
    // validSize is the end of the last whole record, here the start of the third, however many
    // bytes follow it.
    QCOMPARE(contents.validSize, start);
    if (cut != 0)
        QVERIFY(offer(contents).text.contains(QStringLiteral("\nO fim danificado do diário foi descartado.\n")));
}

// The first rows hold bytes that read() itself refuses; those with a change read well but belong
// to other work; the last is the same work and expects no message. In a message @ keeps the place
// of the journal's path, which is known when the test writes the file.
void TestRecoveryJournal::refusedJournals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("change"); // of the file as opened now
    QTest::addColumn<QString>("message");

    qsizetype start = 0;
    const QByteArray good = threeEntries(&start);
    QByteArray future = good;
    // Byte 8 is the low byte of the format number. The eight bytes before it stay as they were, so
    // the file is still recognised as a journal.
    future[8] = char(FORMAT + 1);
    QTest::newRow("newer format") << future << ""
                                  << QStringLiteral("O diário de recuperação @ foi gravado por uma versão mais nova do "
                                                    "programa (formato %1) e não pode ser lido por esta; ele foi "
                                                    "mantido como está.")
                                         .arg(FORMAT + 1);
    QTest::newRow("not a journal") << QByteArray("VELQJRN") << ""
                                   << "O arquivo @ não é um diário de recuperação do programa.";
    QByteArray origin = good;
    // The header takes 12 bytes and the head of the origin's frame 8, so offset 20 is the first
    // byte of the origin's text. The cut at 40 below leaves 20 bytes of that text. Without a whole
    // origin read() refuses the journal, whereas damage in a later record costs just the end.
    origin[20] = char(origin.at(20) ^ 1);
    QTest::newRow("origin damaged") << origin << ""
                                    << "O diário de recuperação @ está danificado: não diz de que arquivo são as "
                                       "propostas; ele foi mantido como está.";
    QTest::newRow("origin cut") << good.left(40) << ""
                                << "O diário de recuperação @ está danificado: não diz de que arquivo são as "
                                   "propostas; ele foi mantido como está.";
    QTest::newRow("file changed since")
        << good << "hash"
        << "O arquivo CP_000124_2026.KRD mudou depois que as propostas foram digitadas (em 04/03/2026 17:08): as 3 "
           "propostas digitadas não são recuperadas, para que nenhum preço vá para um item que pode ter mudado.\n"
           "O diário de recuperação foi mantido.";
    QTest::newRow("another supplier") << good << "supplier"
                                      << "As 3 propostas digitadas em 04/03/2026 17:08 no arquivo CP_000124_2026.KRD "
                                         "são do fornecedor 11222333000181, não do fornecedor 52998224725, e não são "
                                         "recuperadas aqui.\nO diário de recuperação foi mantido.";
    QTest::newRow("the same work") << good << ""
                                   << "";
}

// The message may arise at either of two stages. If read() fails, its error must be the message
// and the test ends; otherwise refusal() must give it, and an empty message means that the work is
// accepted.
void TestRecoveryJournal::refusedJournals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, change);
    QFETCH(QString, message);
    const QString path = write(bytes);
    message.replace(u'@', QDir::toNativeSeparators(path));

    Contents contents;
    QString error;
    if (!read(path, contents, error)) {
        QCOMPARE(error, message);
        return;
    }
    // The work opened now differs from the journal's in one field at most, so the refusal can come
    // from that field alone.
    Origin opened = origin();
    if (change == u"hash")
        opened.fileHash = "cd34";
    else if (change == u"supplier")
        opened.supplierNumber = QStringLiteral("52998224725");
    const ProposalRules::Message refused = refusal(contents, opened);
    QCOMPARE(refused.text, message);
    if (!message.isEmpty())
        QCOMPARE(refused.kind, QStringLiteral("ADV"));
}

// The expected offers are pieced together in a fixed order: count and time, the damaged end, the
// note that just size and date were checked, then the question. The time tells which proposals
// survived: 17:07 needs the second, 17:06 means that the first is the last one left.
void TestRecoveryJournal::fileHashAfterTheFirstProposals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("change"); // of the file as opened now
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("message"); // the offer, or the refusal

    const QString offerTwo = QStringLiteral("Há 2 propostas digitadas em 04/03/2026 17:07 que não foram gravadas no "
                                            "arquivo de propostas.\nDeseja recuperá-las?");
    const QString unchecked = QStringLiteral("\nDo arquivo, só o tamanho e a data foram conferidos.");
    const QString offerOne = QStringLiteral("Há 1 proposta digitada em 04/03/2026 17:06 que não foi gravada no arquivo "
                                            "de propostas.");
    const QString damaged = QStringLiteral("\nO fim danificado do diário foi descartado.");
    const QString changedOne
        = QStringLiteral("O arquivo CP_000124_2026.KRD mudou depois que as propostas foram digitadas (em 04/03/2026 "
                         "17:06): a proposta digitada não é recuperada, para que nenhum preço vá para um item que pode "
                         "ter mudado.\nO diário de recuperação foi mantido.");

    qsizetype hashStart = 0;
    qsizetype hashEnd = 0;
    const QByteArray bytes = hashAfterFirstEntry(&hashStart, &hashEnd);
    QTest::newRow("hash record whole") << bytes << "" << 2 << offerTwo;
    QTest::newRow("hash record whole, file of another hash")
        << bytes << "hash" << 2
        << QStringLiteral("O arquivo CP_000124_2026.KRD mudou depois que as propostas foram digitadas (em 04/03/2026 "
                          "17:07): as 2 propostas digitadas não são recuperadas, para que nenhum preço vá para um item "
                          "que pode ter mudado.\nO diário de recuperação foi mantido.");
    // The hash is whole here, so the note about size and date is absent although the second
    // proposal is gone.
    QTest::newRow("cut right after the hash record")
        << bytes.left(hashEnd) << "" << 1 << offerOne + "\nDeseja recuperá-la?";
    // Without the hash the size and the last change noted at the opening decide.
    for (qsizetype cut = 0; cut < hashEnd - hashStart; ++cut)
        QTest::addRow("cut after %d bytes of the hash record", int(cut))
            << bytes.left(hashStart + cut) << "" << 1
            << offerOne + (cut ? damaged : QString()) + unchecked + "\nDeseja recuperá-la?";
    QByteArray flipped = bytes;
    // The changed byte lies inside the hash record. The second proposal after it is whole, yet it
    // is dropped too, as reading ends at the first damaged record: one proposal is left and the
    // hash is unknown.
    flipped[hashEnd - 3] = char(flipped.at(hashEnd - 3) ^ 0x04);
    QTest::newRow("a byte of the hash record flipped")
        << flipped << "" << 1 << offerOne + damaged + unchecked + "\nDeseja recuperá-la?";
    QTest::newRow("no hash record, file of another size") << bytes.left(hashStart) << "size" << 1 << changedOne;
    QTest::newRow("no hash record, file changed at another moment")
        << bytes.left(hashStart) << "moment" << 1 << changedOne;
    // The journal has no hash to compare with, so the different one goes unnoticed and the equal
    // size and moment are enough for an offer with the note.
    QTest::newRow("no hash record, file of another hash but the same size and moment")
        << bytes.left(hashStart) << "hash" << 1 << offerOne + unchecked + "\nDeseja recuperá-la?";

    // A journal of the previous format: the hash always in the origin, no size nor moment.
    const qsizetype originEnd = 12 + 8 + qFromLittleEndian<quint32>(bytes.constData() + 12);
    const QByteArray formatOneOrigin = "{\"arquivo\":\"/pasta/CP_000124_2026.KRD\",\"finalidade\":\"cotacao\","
                                       "\"fornecedor\":\"11222333000181\",\"hash\":\"ab12\",\"modo\":\"item\","
                                       "\"nome\":\"Fornecedor Ltda\",\"propostas\":false}";
    // Joins an old header and origin to the proposal records of the new journal, taken as they
    // are; the hash record between them is left out. originEnd is 12 bytes of header, 8 of frame
    // head and the length of the origin, read from the first four bytes of that head.
    const QByteArray formatOne
        = header(1) + frame(formatOneOrigin) + bytes.mid(originEnd, hashStart - originEnd) + bytes.mid(hashEnd);
    QTest::newRow("format 1") << formatOne << "" << 2 << offerTwo;
    QTest::newRow("format 1, file of another hash") << formatOne << "hash" << 2
                                                    << QStringLiteral("O arquivo CP_000124_2026.KRD mudou depois que "
                                                                      "as propostas foram digitadas (em 04/03/2026 "
                                                                      "17:07): as 2 propostas digitadas não são "
                                                                      "recuperadas, para que nenhum preço vá para um "
                                                                      "item que pode ter mudado.\nO diário de "
                                                                      "recuperação foi mantido.");
}

// The first proposals may reach the journal before the file's hash, which follows as a record of its own: a journal
// cut anywhere around it never loses a whole proposal, and one without the hash is offered only for a file of the
// same size and last change, saying that its content could not be checked.
void TestRecoveryJournal::fileHashAfterTheFirstProposals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, change);
    QFETCH(int, entries);
    QFETCH(QString, message);

    Contents contents;
    QString error;
    QVERIFY2(read(write(bytes), contents, error), qPrintable(error));
    QCOMPARE(contents.entries.size(), entries);
    QCOMPARE(contents.entries.constFirst().values.unitPrice, 1.5);
    Origin opened = origin();
    if (change == u"hash")
        opened.fileHash = "cd34";
    else if (change == u"size")
        opened.fileSize += 1;
    else if (change == u"moment")
        opened.fileModified = opened.fileModified.addSecs(2);
    const ProposalRules::Message refused = refusal(contents, opened);
    // One column covers both outcomes: the text of the refusal or, when there is none, that of the
    // offer.
    QCOMPARE(refused.isEmpty() ? offer(contents).text : refused.text, message);
}

// Builds the Contents in memory, without a journal. Removing the second entry moves the time back
// from 17:07 to 17:06 and turns the whole sentence to the singular.
void TestRecoveryJournal::offerText()
{
    Contents contents;
    contents.origin = origin();
    contents.entries = {entry(1, 2), entry(2, 3)};
    QCOMPARE(offer(contents).text,
             QStringLiteral("Há 2 propostas digitadas em 04/03/2026 17:07 que não foram gravadas "
                            "no arquivo de propostas.\nDeseja recuperá-las?"));
    QCOMPARE(offer(contents).kind, QStringLiteral("CON"));
    QVERIFY(offer(contents).question);
    contents.entries.removeLast();
    QCOMPARE(offer(contents).text,
             QStringLiteral("Há 1 proposta digitada em 04/03/2026 17:06 que não foi gravada no "
                            "arquivo de propostas.\nDeseja recuperá-la?"));
}

// A disk that fills up refuses the append with the system's reason in Portuguese, and what was whole stays readable.
void TestRecoveryJournal::fullDiskKeepsWhatWasWhole()
{
    FullDisk disk;
    // Where no disk can be filled, the test is skipped with the reason and does not fail.
    if (!disk.skipReason().isEmpty())
        QSKIP(qPrintable(disk.skipReason()));
    const QString path = disk.filePath(QStringLiteral("cheio.diario"));
    Writer writer;
    QVERIFY(writer.start(path, origin()));
    QVERIFY(writer.append(entry(1, 2.5)));
    QVERIFY(disk.fill());
    Entry big = entry(2, 3.5);
    // A short record might still fit in space the file system has already given the file; 4000
    // letters make the append ask for more.
    big.values.brand = QString(4000, u'x');
    QVERIFY(!writer.append(big));
    QVERIFY2(writer.errorString().contains(QStringLiteral("não há espaço livre no disco")),
             qPrintable(writer.errorString()));
    Contents contents;
    QString error;
    // Reads while the writer is still open, right after the refused append, so the big record must
    // have left no partial bytes that count as damage.
    QVERIFY2(read(path, contents, error), qPrintable(error));
    QCOMPARE(contents.entries.size(), 1);
    QVERIFY(!contents.damaged);
}

void TestRecoveryJournal::folderIsTheUsersDataFolder()
{
    // GenericDataLocation does not include the application's name, so the folder is the same
    // whatever the running program is called.
    QVERIFY(folder().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QVERIFY(folder().endsWith(QStringLiteral("/VELQRegistraPropostas/recuperacao")));
    Origin other = origin();
    other.supplierNumber = QStringLiteral("52998224725");
    // Supplier and purpose must both change the path, or two works on the same file would share a
    // journal. Equal origins must give equal paths, or a journal could not be found again.
    QVERIFY(journalPath(origin()) != journalPath(other));
    other = origin();
    other.purpose = ProcessRecord::Purpose::Licitacao;
    QVERIFY(journalPath(origin()) != journalPath(other));
    QCOMPARE(journalPath(origin()), journalPath(origin()));
    QVERIFY(lockPath(origin().file, QStringLiteral("1")) != lockPath(origin().file, QStringLiteral("2")));
}

// Makes a main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecoveryJournal)
#include "tst_recoveryjournal.moc"
