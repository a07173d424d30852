/*
 * Exercises ClientDataSet through its public calls: index order, filter, moves, edits, the change
 * log, saving and reloading, field look-up, conversions, and memory and time on large inputs. Some
 * tests load a fixture file, others define fields and call createDataSet(); they then walk the
 * records with first(), next() and eof(). Refusals arrive as DataSetError, which errorOf() turns
 * into its message so that the state left behind can be checked next. Stored rows and records are
 * counted apart: editing a record that came from a file adds a stored row while the number of
 * records stays the same.
 */
#include "PacketTestSupport.h"

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/DataSetGuards.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "platform/DataSetError.h"
#include "proposal/ProcessRecord.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

// The dataset operations the main window, the grids and the report rely on.
class TestClientDataSet : public QObject
{
    Q_OBJECT

private slots:
    void loadedInIndexOrder();
    void indexOrderAlsoForRecordsAddedLater();
    void filterOnOneLot();
    void unsupportedFilter_data();
    void unsupportedFilter();
    void afterScrollOnEveryMove();
    void bookmarkAndLocate();
    void guardsPutTheStateBack_data();
    void guardsPutTheStateBack();
    void editCancelAndAppendCancel();
    void saveWritesEveryRecordWhateverTheFilter_data();
    void saveWritesEveryRecordWhateverTheFilter();
    void saveUnchangedIsByteExact();
    void editsAddToTheChangeLog();
    void everyRecordAtOnceAsOneByOne_data();
    void everyRecordAtOnceAsOneByOne();
    void everyRecordRefusedChangesNothing();
    void rowsOfNullsStayCompact();
    void saveFailureKeepsExistingFile();
    void stateErrors();
    void fieldByEitherFormOfName_data();
    void fieldByEitherFormOfName();
    void failedLoadLeavesDataSetClosed();
    void conversions_data();
    void conversions();
    void textMustFitTheCodePage();
    void displayText_data();
    void displayText();
    void repeatedValueStoredOnce();
    void largeProcessInTheWorstOrder();
};

namespace {

// Six items: 1 to 3 in lot 1, item 4 in lot 2, items 5 and 6 in lot 12. The counts 3, 1, 2 and 6
// in the tests below come from this.
const QString cp123 = QStringLiteral("processos/CP_000123_2026.KRD");

// Lists what is visible, in index order, so an active filter shortens the result. The walk moves
// the dataset and leaves it at eof with the last visible record still current; a caller that needs
// another record has to move there itself.
QList<QPair<qint64, qint64>> lotsAndItems(ClientDataSet& ds)
{
    QList<QPair<qint64, qint64>> seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen.append({ds.fieldByName(QStringLiteral("NRO_LOTE")).asInteger(),
                     ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger()});
    return seen;
}

// The index is set while the dataset is still closed, so the load already puts the records in this
// order and stands on the first of them.
void openProcess(ClientDataSet& ds)
{
    ds.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    ds.loadFromFile(fixturePath(cp123));
}

// Gives the message of a DataSetError, or an empty text when the action ends normally, so an empty
// result means success. Other exception types pass through. A QCOMPARE inside the action leaves
// only the action, not the test that called it.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DataSetError& e) {
        return e.message();
    }
    return {};
}

} // namespace

void TestClientDataSet::loadedInIndexOrder()
{
    ClientDataSet ds;
    openProcess(ds);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 1);
    QCOMPARE(ds.recNo(), 1);
    // Lot 12 comes after lot 2, so the keys are compared as numbers; as text "12" would come
    // before "2".
    const QList<QPair<qint64, qint64>> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {12, 5}, {12, 6}};
    QCOMPARE(lotsAndItems(ds), expected);

    // Without an index of its own the packet's DEFAULT_ORDER (NRO_LOTE, NRO_ITEM) applies.
    ClientDataSet plain;
    plain.loadFromFile(fixturePath(cp123));
    QCOMPARE(lotsAndItems(plain), expected);
}

void TestClientDataSet::indexOrderAlsoForRecordsAddedLater()
{
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("NRO_LOTE"), FieldType::SmallInt);
    ds.addFieldDef(QStringLiteral("NRO_ITEM"), FieldType::Integer);
    ds.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    ds.createDataSet();
    // A dataset without records is at eof at once and has record number 0, while the numbers of
    // real records begin at 1.
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(ds.eof());
    // Appended out of order on purpose, with two items in lot 1 so that the second key has to
    // decide as well.
    for (const auto& [lot, item] : QList<QPair<int, int>> {{2, 1}, {1, 9}, {12, 3}, {1, 2}}) {
        ds.append();
        ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(lot);
        ds.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(item);
        ds.post();
    }
    QCOMPARE(ds.recNo(), 1); // the posted record is current, in its place
    QCOMPARE(lotsAndItems(ds), (QList<QPair<qint64, qint64>> {{1, 2}, {1, 9}, {2, 1}, {12, 3}}));

    // Changing a key moves the record; it stays current.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(5);
    ds.post();
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 2);
    // (1, 2) became (5, 2), which belongs behind (1, 9) and (2, 1) and before (12, 3): third
    // place.
    QCOMPARE(ds.recNo(), 3);
    QCOMPARE(lotsAndItems(ds), (QList<QPair<qint64, qint64>> {{1, 9}, {2, 1}, {5, 2}, {12, 3}}));
}

void TestClientDataSet::filterOnOneLot()
{
    ClientDataSet ds;
    openProcess(ds);
    // Item 6 passes the filter applied below. That item 5 is current afterwards shows that
    // applying a filter goes to its first record and does not stay on the old one.
    ds.last();
    QSignalSpy scrolled(&ds, &ClientDataSet::afterScroll);
    ds.setFilter(QStringLiteral("NRO_LOTE = 12"));
    QCOMPARE(scrolled.count(), 0); // not applied while unfiltered
    ds.setFiltered(true);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(ds.filter(), QStringLiteral("NRO_LOTE = 12"));
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 5);
    QCOMPARE(lotsAndItems(ds), (QList<QPair<qint64, qint64>> {{12, 5}, {12, 6}}));

    ds.next(); // stands on item 6
    scrolled.clear();
    // The filter is active, so a new text takes effect at once, with one move to the first record
    // that matches.
    ds.setFilter(QStringLiteral("NRO_LOTE = 2"));
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 4);
    QCOMPARE(ds.recordCount(), 1);

    // A text value stands in single quotes and may hold blanks. It matches the three items of lot
    // 1, whose first one becomes current and is still current once the filter is lifted.
    ds.setFilter(QStringLiteral("DES_LOTE = 'MATERIAL DE EXPEDIENTE'"));
    QCOMPARE(ds.recordCount(), 3);

    ds.setFiltered(false); // every record again; the current one stays
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 1);
    QCOMPARE(ds.recNo(), 1);
}

void TestClientDataSet::unsupportedFilter_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("error");
    const QString unsupported
        = QStringLiteral("Expressão de filtro não suportada: \"%1\". O filtro aceita apenas CAMPO = valor.");
    // In turn: another operator, two conditions, no equals sign, no value, a text without quotes,
    // and a quoted text with something behind it. The message quotes the expression as it was
    // given.
    for (const char* e : {"NRO_LOTE > 1", "NRO_LOTE = 1 AND NRO_ITEM = 2", "NRO_LOTE",
                          "NRO_LOTE =", "DES_LOTE = CEREAIS", "NRO_LOTE = 'x' or 'y'"})
        QTest::newRow(e) << QString::fromLatin1(e) << unsupported.arg(QString::fromLatin1(e));
    // The form is right here, so the refusal comes from the field look-up and has that message
    // instead.
    QTest::newRow("missing field") << "NRO_LOTEX = 1"
                                   << "Campo \"NRO_LOTEX\" não encontrado.";
}

void TestClientDataSet::unsupportedFilter()
{
    QFETCH(QString, expression);
    QFETCH(QString, error);
    ClientDataSet ds;
    openProcess(ds);
    // No error is expected from this call: while the dataset is unfiltered the text is only kept,
    // and it is judged when the filter is switched on.
    ds.setFilter(expression);
    QCOMPARE(errorOf([&] { ds.setFiltered(true); }), error);
    // The refused switch leaves the dataset unfiltered with its six records in view.
    QVERIFY(!ds.filtered());
    QCOMPARE(ds.recordCount(), 6);

    // Changing the text of an applied filter keeps the old one when the new one is refused.
    ds.setFilter(QStringLiteral("NRO_LOTE = 1"));
    ds.setFiltered(true);
    // On an active filter the text is judged within setFilter() itself. The old text and its three
    // records must outlive the refusal, or the views would show records that do not match
    // filter().
    QCOMPARE(errorOf([&] { ds.setFilter(expression); }), error);
    QCOMPARE(ds.filter(), QStringLiteral("NRO_LOTE = 1"));
    QCOMPARE(ds.recordCount(), 3);
}

void TestClientDataSet::afterScrollOnEveryMove()
{
    ClientDataSet ds;
    QSignalSpy scrolled(&ds, &ClientDataSet::afterScroll);
    QSignalSpy enabled(&ds, &ClientDataSet::controlsEnabled);
    // The spies are attached first, because opening already gives one afterScroll that has to be
    // counted.
    openProcess(ds);
    QCOMPARE(scrolled.count(), 1); // opening puts the dataset on its first record
    // The calls nest: two disables need two enables, and controlsEnabled comes with the last one
    // alone.
    ds.disableControls();
    ds.disableControls();
    QVERIFY(ds.controlsDisabled());
    // first() counts although the dataset is already there. The sixth next() finds no further
    // record, sets eof and gives no signal. The moves are signalled even with the controls
    // disabled.
    for (ds.first(); !ds.eof(); ds.next()) { }
    QCOMPARE(scrolled.count(), 1 + 1 + 5); // opening, first() and the five next() that moved
    ds.enableControls();
    QCOMPARE(enabled.count(), 0);
    ds.enableControls();
    QCOMPARE(enabled.count(), 1);
    QVERIFY(!ds.controlsDisabled());

    scrolled.clear();
    ds.prior();
    ds.setRecNo(2);
    QVERIFY(ds.locate(QStringLiteral("NRO_ITEM"), 6));
    ds.gotoBookmark(ds.getBookmark());
    ds.setFilter(QStringLiteral("NRO_LOTE = 1"));
    ds.setFiltered(true);
    // prior(), setRecNo(), locate(), gotoBookmark() and setFiltered() give one signal each. The
    // bookmark is that of the current record and still counts; setFilter() adds none, as the
    // dataset is unfiltered at that moment.
    QCOMPARE(scrolled.count(), 5);
}

void TestClientDataSet::bookmarkAndLocate()
{
    ClientDataSet ds;
    openProcess(ds);
    QVERIFY(ds.locate(QStringLiteral("NRO_ITEM"), 4));
    QCOMPARE(ds.recNo(), 4);
    // Taken on item 4, since the summing loop below leaves the dataset on its last record.
    const ClientDataSet::Bookmark mark = ds.getBookmark();
    double total = 0;
    for (ds.first(); !ds.eof(); ds.next())
        total += ds.fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
    QCOMPARE(total, 2337.5);
    ds.gotoBookmark(mark);
    ds.freeBookmark(mark);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 4);

    // A search without a match returns false and must not move the current record.
    QVERIFY(!ds.locate(QStringLiteral("NRO_LOTE"), 99));
    QCOMPARE(ds.recNo(), 4);
    // Items 5 and 6 share the lot; locate() stops at the first match in index order.
    QVERIFY(ds.locate(QStringLiteral("DES_LOTE"), QStringLiteral("ARMAZENAMENTO")));
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 5);

    // A bookmark of a record the filter hides cannot be reached.
    ds.setFilter(QStringLiteral("NRO_LOTE = 1"));
    ds.setFiltered(true);
    QVERIFY(errorOf([&] { ds.gotoBookmark(mark); }).startsWith(u"Registro não encontrado"));
}

// Crosses the two ways a pass can end with the question whether the kept record is still visible.
// Where both go wrong, the error of the pass must come out and not the later one about the
// bookmark.
void TestClientDataSet::guardsPutTheStateBack_data()
{
    QTest::addColumn<bool>("fails"); // the pass throws half-way
    QTest::addColumn<bool>("recordLeavesFilter"); // the pass moves the kept record out of the filter
    QTest::addColumn<QString>("error");

    const QString failure = QStringLiteral("falha no meio da passagem");
    QTest::newRow("normal exit") << false << false << QString();
    QTest::newRow("exception") << true << false << failure;
    QTest::newRow("record gone, normal exit")
        << false << true << QStringLiteral("Registro não encontrado: o marcador não está entre os registros visíveis.");
    QTest::newRow("record gone, exception: the cause is reported") << true << true << failure;
}

// A pass over every record with the views still: whatever way it ends, the filter, the record and the views come
// back, and the views are told once.
void TestClientDataSet::guardsPutTheStateBack()
{
    QFETCH(bool, fails);
    QFETCH(bool, recordLeavesFilter);
    QFETCH(QString, error);
    ClientDataSet ds;
    openProcess(ds);
    ds.setFilter(QStringLiteral("NRO_LOTE = 12"));
    ds.setFiltered(true);
    ds.next(); // item 6
    QSignalSpy enabled(&ds, &ClientDataSet::controlsEnabled);

    const QString shown = errorOf([&] {
        // The order of the three guards matters, because they are destroyed in reverse. The filter
        // comes back first, then the kept record is looked for among the filtered ones, and the
        // views are released last, when both are in place. Released earlier, the views would be
        // told while the dataset still stood on some other record.
        const ControlsDisabled still(ds);
        const RecordKept kept(ds);
        const FilterLifted every(ds);
        QVERIFY(ds.controlsDisabled());
        // All six records are in view here, though the filter outside lets two through.
        QCOMPARE(ds.recordCount(), 6);
        // Item 6 is the kept record. Moved from lot 12 to lot 2 it no longer passes the filter, so
        // going back to it must fail.
        if (recordLeavesFilter) {
            QVERIFY(ds.locate(QStringLiteral("NRO_ITEM"), 6));
            ds.edit();
            ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(2);
            ds.post();
        }
        ds.last();
        if (fails)
            throw DataSetError(QStringLiteral("falha no meio da passagem"));
    });
    // The text of the failed pass, or on a normal exit whatever the guards themselves report while
    // they are destroyed.
    QCOMPARE(shown, error);
    QVERIFY(!ds.controlsDisabled());
    // One signal however the pass ended, also when putting the record back failed.
    QCOMPARE(enabled.count(), 1);
    QVERIFY(ds.filtered());
    QCOMPARE(ds.filter(), QStringLiteral("NRO_LOTE = 12"));
    // Lot 12 has items 5 and 6; with item 6 moved away one is left.
    QCOMPARE(ds.recordCount(), recordLeavesFilter ? 1 : 2);
    if (!recordLeavesFilter)
        QCOMPARE(ds.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 6);
}

void TestClientDataSet::editCancelAndAppendCancel()
{
    ClientDataSet ds;
    openProcess(ds);
    // One Field serves the whole test: it follows the current record through edits, cancels,
    // appends and moves, so it need not be looked up again.
    Field& brand = ds.fieldByName(QStringLiteral("DES_MARCA"));
    ds.edit();
    QCOMPARE(ds.state(), ClientDataSet::State::Edit);
    brand.setAsString(QStringLiteral("Tilibra"));
    QCOMPARE(brand.asString(), QStringLiteral("Tilibra"));
    ds.cancel();
    QCOMPARE(brand.asString(), QString());
    QCOMPARE(ds.state(), ClientDataSet::State::Browse);

    ds.append();
    // A record being appended has no place in the index yet, which record number 0 tells.
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(brand.isNull());
    ds.cancel();
    QCOMPARE(ds.recordCount(), 6);
    // The stored rows are counted too: a cancelled append must not leave an unused row that would
    // go into the file.
    QCOMPARE(ds.packet().records().rowCount(), 6);

    // A move posts a pending edit.
    ds.first();
    ds.edit();
    brand.setAsString(QStringLiteral("Faber"));
    // No post() before the move: next() has to store the pending edit itself, or the brand would
    // be lost.
    ds.next();
    QCOMPARE(ds.state(), ClientDataSet::State::Browse);
    ds.first();
    QCOMPARE(brand.asString(), QStringLiteral("Faber"));
}

// Both forms go through the same checks. The enum travels as an int and is cast back for the save.
void TestClientDataSet::saveWritesEveryRecordWhateverTheFilter_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("binary") << int(PacketFormat::Binary);
    QTest::newRow("XML") << int(PacketFormat::Xml);
}

void TestClientDataSet::saveWritesEveryRecordWhateverTheFilter()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("CP_000123_2026_52998224725.PRO"));
    ClientDataSet ds;
    openProcess(ds);
    ds.setFilter(QStringLiteral("NRO_LOTE = 12"));
    ds.setFiltered(true);
    // Applying the filter made item 5 current, so that is the record changed here and looked up
    // again after the reload.
    ds.edit();
    // The accented letter makes the round trip cover the text encoding of both forms.
    ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("São Jorge"));
    ds.fieldByName(QStringLiteral("QTD_PROPOSTA")).setAsFloat(40);
    ds.fieldByName(QStringLiteral("VLR_PROPOSTA")).setAsFloat(10.125);
    ds.fieldByName(QStringLiteral("VLR_TOTALPROPOSTA")).setAsFloat(405);
    ds.post();
    ds.saveToFile(target, PacketFormat(format));

    ClientDataSet reread;
    reread.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    reread.loadFromFile(target);
    // The filter hid four of the six records during the save; all six have to be in the file.
    QCOMPARE(reread.recordCount(), 6);
    QVERIFY(reread.locate(QStringLiteral("NRO_ITEM"), 5));
    QCOMPARE(reread.fieldByName(QStringLiteral("DES_MARCA")).asString(), QStringLiteral("São Jorge"));
    QCOMPARE(reread.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 10.125);
    QCOMPARE(reread.fieldByName(QStringLiteral("VLR_TOTALPROPOSTA")).asFloat(), 405.0);
    // Not only the rows have to come back: the field definitions and the packet's own parameters
    // are needed to read the file again.
    QCOMPARE(reread.packet().fields().size(), ds.packet().fields().size());
    QCOMPARE(reread.packet().param("LCID")->intValue(), 1046);
}

void TestClientDataSet::saveUnchangedIsByteExact()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copia.KRD"));
    ClientDataSet ds;
    openProcess(ds);
    // Without an edit there is neither a new row nor a new log entry, so the file must equal its
    // source byte for byte. Opening with an index must not show in it.
    ds.saveToFile(target);
    QCOMPARE(fileBytes(target), fileBytes(fixturePath(cp123)));
}

// Edits add to the log as other writers of the format do: a version from the file is kept and replaced by a new one
// (its state gains bit 0, replaced), a version made since loading is edited in place, an unchanged memo is stored as
// "not changed", a new record is state 4; saved and read again, the history is the same.
void TestClientDataSet::editsAddToTheChangeLog()
{
    QTemporaryDir dir;
    const QString proposta = fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"));
    ClientDataSet ds;
    ds.loadFromFile(proposta);
    ds.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    // A reference to the dataset's own packet, so the checks below see each change as it is made.
    const DataPacket& packet = ds.packet();
    // Ten stored rows make five records: the other five are older versions that the change log
    // keeps.
    QCOMPARE(packet.records().rowCount(), 10);
    QCOMPARE(packet.recordCount(), 5);
    const int especificacao = packet.columnOf(QStringLiteral("DES_ESPECIFICACAO"));

    // Item 4 is row 7, a version the file made (state 8): the edit makes row 11.
    QVERIFY(ds.locate(QStringLiteral("NRO_ITEM"), 4));
    // The bookmark stands for the record and not for a stored row: it is used again after row 11
    // has taken the place of row 7.
    const ClientDataSet::Bookmark item4 = ds.getBookmark();
    const QString texto = ds.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString();
    ds.edit();
    ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("Primeira"));
    ds.post();
    QCOMPARE(packet.records().rowCount(), 11);
    // Indexes here count from 0 while the log counts from 1: index 6 is row 7. Its state 8 gains
    // bit 0 and becomes 9, and the new row 11, at index 10, has state 8.
    QCOMPARE(packet.rowState(6), quint8(9));
    QCOMPARE(packet.rowState(10), quint8(8));
    // The log is a flat list with three numbers per entry. The file brought five entries, 15
    // numbers; the new one says that row 11 replaces row 7, with state 8.
    QCOMPARE(packet.changeLog().mid(15), (QList<qint64> {11, 7, 8}));
    // The memo was not touched, so the new row holds only the mark "not changed". Reading the
    // field still gives the whole text, which is taken from the version before.
    QCOMPARE(packet.records().storedStatus(10, especificacao), RecordStore::Status::Blank);
    QCOMPARE(ds.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString(), texto);
    // The replaced row must keep its old brand, as it is the history.
    QCOMPARE(packet.value(6, packet.columnOf(QStringLiteral("DES_MARCA"))).toString(), QString());

    // Edited again, after moving away: row 11 was made since loading and takes the change itself.
    ds.first();
    ds.gotoBookmark(item4);
    ds.edit();
    ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("Segunda"));
    ds.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).setAsString(QStringLiteral("Outra"));
    ds.post();
    // Still 11 rows and 18 log numbers. The memo, which was only marked before, now has a value of
    // its own in that row.
    QCOMPARE(packet.records().rowCount(), 11);
    QCOMPARE(packet.changeLog().size(), 18);
    QCOMPARE(packet.records().storedStatus(10, especificacao), RecordStore::Status::Value);

    // A cancelled edit of a file version leaves nothing; nor does an edit in place, cancelled.
    QVERIFY(ds.locate(QStringLiteral("NRO_ITEM"), 1));
    ds.edit();
    ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("Nada"));
    ds.cancel();
    ds.gotoBookmark(item4);
    ds.edit();
    // Row 11 is edited in place, so cancelling cannot just drop a new row: the cleared memo has to
    // be put back as it was, value and status.
    ds.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).clear();
    ds.cancel();
    QCOMPARE(packet.records().rowCount(), 11);
    QCOMPARE(packet.changeLog().size(), 18);
    QCOMPARE(packet.records().storedStatus(10, especificacao), RecordStore::Status::Value);
    QCOMPARE(ds.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString(), QStringLiteral("Outra"));

    // A new record: state 4 and (12, 0, 4); edited again in place.
    ds.append();
    ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(3);
    ds.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(9);
    ds.post();
    // Edited straight after its post: row 12 was made since loading, so this adds no row and its
    // state stays 4.
    ds.edit();
    ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("Nova"));
    ds.post();
    QCOMPARE(packet.records().rowCount(), 12);
    QCOMPARE(packet.rowState(11), quint8(4));
    // The 0 in (12, 0, 4) says that no earlier row is replaced, as the record is new.
    QCOMPARE(packet.changeLog().mid(15), (QList<qint64> {11, 7, 8, 12, 0, 4}));
    QCOMPARE(ds.recordCount(), 6);

    // Saved and read again: the same stored rows, states, statuses and log; the same records.
    const QString target = dir.filePath(QStringLiteral("historia.PRO"));
    ds.saveToFile(target);
    ClientDataSet again;
    again.loadFromFile(target);
    QCOMPARE(again.packet().rowStates(), packet.rowStates());
    QCOMPARE(again.packet().changeLog(), packet.changeLog());
    QCOMPARE(again.packet().recordRows(), packet.recordRows());
    QCOMPARE(again.packet().records().storedStatus(10, especificacao), RecordStore::Status::Value);
    // A fresh load of the source file gives the values the first ten rows had. Edits may change
    // the state of such a row but none of its values.
    ClientDataSet loaded;
    loaded.loadFromFile(proposta);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < packet.fields().size(); ++c)
            QCOMPARE(again.packet().value(r, c), loaded.packet().value(r, c));
    }
    QCOMPARE(again.packet().value(10, especificacao).toByteArray(), QByteArray("Outra"));
}

// The supplier pass of an opening writes every record in one go: the file it gives must be the one an edit and post
// of each record gives, byte for byte in both forms, also when some records already have versions made since loading
// (edited in place) and on a file that brings its own change log.
void TestClientDataSet::everyRecordAtOnceAsOneByOne_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("editedBefore");
    // names and texts run in parallel: each text goes into the field named at the same position.
    const QStringList supplier {QStringLiteral("NRO_FORNECEDOR"), QStringLiteral("DES_NOME")};
    const QStringList values {QStringLiteral("11222333000181"), QStringLiteral("Fornecedor de Teste Ltda")};
    QTest::newRow("process, supplier") << cp123 << supplier << values << false;
    QTest::newRow("process, after an edit and an append") << cp123 << supplier << values << true;
    // Here file versions with a history of their own stand next to rows made since loading, so
    // both ways of storing an edit occur in one pass.
    QTest::newRow("proposal with a log, after an edit and an append")
        << QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO") << supplier << values << true;
    // Three kinds of column at once. Each value is given as text and has to end up as the same
    // stored value as setAsString() gives.
    QTest::newRow("a number, an empty text and a blob")
        << cp123
        << QStringList {QStringLiteral("QTD_PROPOSTA"), QStringLiteral("DES_MARCA"),
                        QStringLiteral("DES_ESPECIFICACAO")}
        << QStringList {QStringLiteral("3"), QString(), QStringLiteral("Caixa com 12 unidades")} << true;
}

void TestClientDataSet::everyRecordAtOnceAsOneByOne()
{
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);
    QFETCH(bool, editedBefore);
    // Both datasets get the same start, so a difference in the files can come only from the way
    // the records were changed.
    const auto open = [&](ClientDataSet& ds) {
        ds.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
        ds.loadFromFile(fixturePath(file));
        if (!editedBefore)
            return;
        // Leaves one record with a version made since loading and one new record, which the pass
        // must change in place, among records that still need a new row.
        ds.setRecNo(2);
        ds.edit();
        ds.fieldByName(QStringLiteral("DES_MARCA")).setAsString(QStringLiteral("Antes"));
        ds.post();
        ds.append();
        ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(99);
        ds.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(1);
        ds.post();
    };
    ClientDataSet oneByOne;
    open(oneByOne);
    for (oneByOne.first(); !oneByOne.eof(); oneByOne.next()) {
        oneByOne.edit();
        for (qsizetype i = 0; i < names.size(); ++i)
            oneByOne.fieldByName(names[i]).setAsString(texts[i]);
        oneByOne.post();
    }

    ClientDataSet atOnce;
    open(atOnce);
    // Records that are still as the file had them gain a row each, so the count has to grow; were
    // it equal, the old versions would have been overwritten.
    const int storedBefore = atOnce.packet().records().rowCount();
    QList<Field*> fields;
    // The fields must belong to the dataset that is changed, so they are looked up in atOnce
    // itself.
    for (const QString& name : names)
        fields.append(&atOnce.fieldByName(name));
    // Neither the first nor the last record, so that the check of the position afterwards means
    // something.
    atOnce.setRecNo(3);
    QSignalSpy layout(&atOnce, &ClientDataSet::layoutChanged);
    atOnce.setEveryRecord(fields, texts);
    // One signal for the whole pass and not one per record.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(atOnce.recNo(), 3);
    QCOMPARE(atOnce.state(), ClientDataSet::State::Browse);
    QVERIFY(atOnce.packet().records().rowCount() > storedBefore);

    QTemporaryDir dir;
    // Each dataset is saved twice, the second round writing over the files of the first. Whole
    // files are compared, so the order of rows and log entries counts as well.
    for (const PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml}) {
        const QString a = dir.filePath(QStringLiteral("um-a-um"));
        const QString b = dir.filePath(QStringLiteral("de-uma-vez"));
        oneByOne.saveToFile(a, format);
        atOnce.saveToFile(b, format);
        QFile fa(a);
        QFile fb(b);
        QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        QCOMPARE(fb.readAll(), fa.readAll());
    }
}

// A text the file cannot hold is refused on the first record, before any record changes.
void TestClientDataSet::everyRecordRefusedChangesNothing()
{
    ClientDataSet ds;
    openProcess(ds);
    // A copy taken before the attempt, to compare with the log after it.
    const QList<qint64> log = ds.packet().changeLog();
    const int rows = ds.packet().records().rowCount();
    // The supplier number is read on records 1 and 2, then the dataset goes back to record 2. The
    // refused pass thus begins away from the first record and has a position to keep.
    ds.setRecNo(2);
    const QString supplier = ds.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString();
    ds.first();
    const QString firstSupplier = ds.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString();
    ds.setRecNo(2);
    // The supplier number is a good text; only the name has a character that the file's code page
    // lacks. Nothing may be written before all texts are checked, or the number would already
    // stand in the first record.
    const QString error = errorOf([&] {
        ds.setEveryRecord(
            {&ds.fieldByName(QStringLiteral("NRO_FORNECEDOR")), &ds.fieldByName(QStringLiteral("DES_NOME"))},
            {QStringLiteral("11222333000181"), QStringLiteral("Nome \u4E2D")});
    });
    QVERIFY2(!error.isEmpty(), "no error");
    QCOMPARE(ds.packet().records().rowCount(), rows);
    QCOMPARE(ds.packet().changeLog(), log);
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.state(), ClientDataSet::State::Browse);
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), supplier);
    ds.first();
    QCOMPARE(ds.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), firstSupplier);
}

// A file of many columns, nearly all null: each row is kept with its values alone (not a slot per column), so
// memory stays within twice the file, in linear time; values read, change and save back as in a full row.
void TestClientDataSet::rowsOfNullsStayCompact()
{
    constexpr int columns = 2000;
    constexpr int rows = 3000;
    PacketBytes bytes;
    bytes.header(columns, rows);
    // Even columns are 4-byte integers and odd ones 8-byte floats, so both widths occur among the
    // values.
    for (int c = 0; c < columns; ++c)
        bytes.field("C" + QByteArray::number(c), c % 2 ? 8 : 4, c % 2 ? 4 : 1);
    bytes.u16(0);
    for (int r = 0; r < rows; ++r) {
        // Row r has a value in column r % columns alone.
        const int valued = r % columns;
        bytes.u8(0);
        // The null marks take two bits per column, four columns to a byte: 500 bytes per row. 0x55
        // has the pair 01 four times and so marks all four columns null.
        for (int b = 0; b < columns / 4; ++b) {
            int bitmap = 0x55;
            // Clears the pair of the one column with a value. Column 5 is in byte 1 at bits 2 and
            // 3: 0x55 & ~0x0C gives 0x51.
            if (b == valued / 4)
                bitmap &= ~(3 << ((valued % 4) * 2));
            bytes.u8(bitmap);
        }
        // 2000 is even, so r and its column are odd together: an odd row gets a float with a half,
        // an even one an integer.
        if (valued % 2)
            bytes.f64(r + 0.5);
        else
            bytes.u32(quint32(r));
    }
    const QByteArray file = bytes.bytes();
    QElapsedTimer timer;
    timer.start();
    PacketReader reader;
    DataPacket packet;
    QVERIFY2(reader.read(file, packet, QStringLiteral("nulos.cds")), qPrintable(reader.errorString()));
    // The file is about 1.5 MB, nearly all of it null marks. A slot for each of the 6 million
    // places would go past twice that even at one byte a slot.
    QVERIFY2(
        packet.records().memoryUse() < 2 * file.size(),
        qPrintable(QStringLiteral("%1 bytes for a file of %2").arg(packet.records().memoryUse()).arg(file.size())));
    // A wide limit that a slow machine still keeps; it is there to catch a reader whose time grows
    // with the square of the input.
    QVERIFY(timer.elapsed() < 20000);
    // The first two rows, the last row before the columns begin again, the first one after it, and
    // the last row of all.
    for (int r : {0, 1, 1999, 2000, 2999}) {
        const int valued = r % columns;
        QCOMPARE(packet.value(r, valued).toDouble(), valued % 2 ? r + 0.5 : double(r));
        // A neighbour of the column with the value: the one before it, or column 1 when the value
        // is in column 0.
        QVERIFY(!packet.value(r, valued == 0 ? 1 : valued - 1).isValid());
        // The last column, or the one before it when the last holds the value: row 1999 has its
        // value in column 1999, so 1998 is read.
        QVERIFY(!packet.value(r, columns - 1 - (valued == columns - 1)).isValid());
    }
    QByteArray saved;
    QVERIFY(PacketWriter().write(saved, packet, PacketFormat::Binary));
    QCOMPARE(saved.size(), file.size());
    // The last 2000 bytes hold the last three rows and part of a fourth, null marks and values
    // together.
    QCOMPARE(saved.mid(saved.size() - 2000), file.mid(file.size() - 2000));

    // Edited through the dataset: the new version holds every value of the row, the old one stays as read.
    ClientDataSet ds;
    ds.openPacket(packet);
    // There is no index, so record 4 is the row at index 3, which has 3.5 in column C3 and nothing
    // else.
    ds.setRecNo(4);
    QCOMPARE(ds.fieldByName(QStringLiteral("C3")).asFloat(), 3.5);
    QVERIFY(ds.fieldByName(QStringLiteral("C5")).isNull());
    ds.edit();
    ds.fieldByName(QStringLiteral("C5")).setAsFloat(7.25);
    ds.fieldByName(QStringLiteral("C6")).setAsInteger(6);
    ds.post();
    QCOMPARE(ds.fieldByName(QStringLiteral("C3")).asFloat(), 3.5);
    QCOMPARE(ds.fieldByName(QStringLiteral("C5")).asFloat(), 7.25);
    QCOMPARE(ds.fieldByName(QStringLiteral("C6")).asInteger(), 6);
    // Row index 3 is the version as read and must still be null in C5; the new values are in a row
    // of their own.
    QVERIFY(!ds.packet().value(3, 5).isValid());
    QByteArray again;
    QVERIFY(PacketWriter().write(again, ds.packet(), PacketFormat::Binary));
    DataPacket reread;
    QVERIFY(reader.read(again, reread, QStringLiteral("nulos.cds")));
    // 3001 rows are stored by now, but the edited record counts once.
    QCOMPARE(reread.recordCount(), rows);
    // recordRow() leads from a record to the row with its present version, which for index 3 is no
    // longer row 3.
    QCOMPARE(reread.value(reread.recordRow(3), 5).toDouble(), 7.25);
    QCOMPARE(reread.value(reread.recordRow(3), 3).toDouble(), 3.5);
    // Row 2999 has its value in column 2999 - 2000 = 999; the records behind the edited one must
    // not have shifted.
    QCOMPARE(reread.value(reread.recordRow(2999), 999).toDouble(), 2999.5);
}

// The file is written beside the target and renamed only once whole: a write that fails part-way
// (here the file size limit of the process) leaves the existing file as it was, and no stray file.
void TestClientDataSet::saveFailureKeepsExistingFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("PL_000045_2026_12123123000199.PRO"));
    {
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("original");
    }
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("DES_OBJETO"), FieldType::Memo);
    ds.createDataSet();
    for (int i = 0; i < 64; ++i) {
        ds.append();
        // 64 texts of 4096 characters make 262,144 bytes, four times the limit set below, so the
        // write is sure to stop part-way.
        ds.fieldByName(QStringLiteral("DES_OBJETO")).setAsString(QString(4096, QChar(u'a' + i % 26)));
        ds.post();
    }
#ifdef Q_OS_UNIX
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an ordinary error that saveToFile() can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString error = errorOf([&] { ds.saveToFile(target); });
    // Limit and handler are put back before the first check: a failed QVERIFY leaves the function
    // at once and would pass the small limit on to the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Only the start is compared, as the rest of the message is the reason for the failed write.
    QVERIFY2(error.startsWith(QStringLiteral("Arquivo \"%1\": ").arg(QDir::toNativeSeparators(target))),
             qPrintable(error));
    QCOMPARE(fileBytes(target), QByteArray("original"));
#else
    // No file size limit to stop the write part-way here; the whole write must replace the existing file
    // (a rename over an existing file is no plain rename on Windows).
    ds.saveToFile(target);
    QVERIFY(fileBytes(target).size() > 64 * 4096);
#endif
    // The complete list of files, so a temporary file left beside the target would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("PL_000045_2026_12123123000199.PRO")});

    const QString noFolder = dir.filePath(QStringLiteral("nao-existe/x.PRO"));
    // Without the folder the file cannot even be created, which has a message of its own, compared
    // in full.
    QCOMPARE(errorOf([&] { ds.saveToFile(noFolder); }),
             QStringLiteral("Arquivo \"%1\": não foi possível criar o arquivo (o arquivo ou a pasta não existe).")
                 .arg(QDir::toNativeSeparators(noFolder)));
}

void TestClientDataSet::fieldByEitherFormOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field"); // the field found; empty when none
    QTest::addColumn<int>("column"); // what the packet's own look-up gives, which keeps the blanks
    QTest::newRow("as defined") << "NRO_ITEM"
                                << "NRO_ITEM" << 1;
    QTest::newRow("other case") << "nro_Lote"
                                << "NRO_LOTE" << 0;
    // findField() ignores blanks around a name, while the packet's columnOf() takes them as part
    // of it and finds nothing.
    QTest::newRow("blanks around") << " NRO_ITEM\t"
                                   << "NRO_ITEM" << -1;
    // This row and the next guard against comparing only as many characters as the shorter name
    // has.
    QTest::newRow("prefix of a name") << "NRO_LOT"
                                      << "" << -1;
    QTest::newRow("name and more") << "NRO_LOTES"
                                   << "" << -1;
    QTest::newRow("empty") << ""
                           << "" << -1;
}

// The program's own names come as Latin-1 views, the user's and the files' as QStrings: both find the same field.
void TestClientDataSet::fieldByEitherFormOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(int, column);
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("NRO_LOTE"), FieldType::SmallInt);
    ds.addFieldDef(QStringLiteral("NRO_ITEM"), FieldType::Integer);
    ds.createDataSet();
    for (int item : {1, 2}) {
        ds.append();
        ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(item + 2);
        ds.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(item);
        ds.post();
    }
    // The view does not own its characters, so this array has to live as long as the view is used.
    const QByteArray latin1 = name.toLatin1();
    const QLatin1StringView view(latin1);
    const auto nameOf = [](const Field* found) { return found ? found->fieldName() : QString(); };
    const QString missing = QStringLiteral("Campo \"%1\" não encontrado.").arg(name);
    // The records are (3, 1) and (4, 2) as lot and item, so the second one is found by lot 4 or by
    // item 2.
    const QVariant secondRecord = field == u"NRO_LOTE" ? 4 : 2;

    QCOMPARE(nameOf(ds.findField(name)), field);
    QCOMPARE(nameOf(ds.findField(view)), field);
    QCOMPARE(ds.packet().columnOf(name), column);
    QCOMPARE(ds.packet().columnOf(view), column);
    // For an unknown name findField() gives null, while fieldByName() and locate() raise the
    // error, which quotes the name as it was passed.
    if (field.isEmpty()) {
        QCOMPARE(errorOf([&] { ds.fieldByName(name); }), missing);
        QCOMPARE(errorOf([&] { ds.fieldByName(view); }), missing);
        QCOMPARE(errorOf([&] { ds.locate(name, 1); }), missing);
        QCOMPARE(errorOf([&] { ds.locate(view, 1); }), missing);
        return;
    }
    QCOMPARE(ds.fieldByName(name).fieldName(), field);
    QCOMPARE(ds.fieldByName(view).fieldName(), field);
    // Goes back to record 1 before each search, so that record number 2 is the work of locate()
    // and not where the dataset already stood.
    ds.first();
    QVERIFY(ds.locate(name, secondRecord));
    QCOMPARE(ds.recNo(), 2);
    ds.first();
    QVERIFY(ds.locate(view, secondRecord));
    QCOMPARE(ds.recNo(), 2);
}

void TestClientDataSet::stateErrors()
{
    // One dataset is taken through its states in turn: closed without fields, open and empty,
    // closed again, open again. Each call that does not suit the state has its own message.
    ClientDataSet ds;
    QCOMPARE(errorOf([&] { ds.first(); }), QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
    QCOMPARE(errorOf([&] { ds.createDataSet(); }),
             QStringLiteral("Não é possível criar o conjunto de dados: nenhum campo foi definido."));
    ds.addFieldDef(QStringLiteral("NRO_LOTE"), FieldType::SmallInt);
    ds.createDataSet();
    QCOMPARE(errorOf([&] { ds.createDataSet(); }),
             QStringLiteral("Não é possível criar o conjunto de dados: ele já está aberto."));
    QCOMPARE(errorOf([&] { ds.fieldByName(QStringLiteral("NRO_ITEM")); }),
             QStringLiteral("Campo \"NRO_ITEM\" não encontrado."));
    QVERIFY(!ds.findField(QStringLiteral("NRO_ITEM")));
    // Compares addresses: both spellings must lead to the same Field object.
    QCOMPARE(&ds.fieldByName(QStringLiteral("nro_lote")), ds.findField(QStringLiteral("NRO_LOTE")));
    // A new dataset is in browse state; a field takes a value only after edit() or append().
    QCOMPARE(
        errorOf([&] { ds.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(1); }),
        QStringLiteral("Não é possível alterar o campo \"NRO_LOTE\": o conjunto de dados não está em edição nem em "
                       "inclusão."));
    QCOMPARE(errorOf([&] { ds.edit(); }),
             QStringLiteral("Não há registro para editar: o conjunto de dados está vazio."));
    ds.close();
    QVERIFY(!ds.isActive());
    // No addFieldDef() is needed again: the definitions outlive close().
    ds.createDataSet(); // created again after close
    QVERIFY(ds.isActive());
}

void TestClientDataSet::failedLoadLeavesDataSetClosed()
{
    ClientDataSet ds;
    // A good file is open first, so the failed load has something to clear away. Records of the
    // old file left in view would pass for those of the new one.
    openProcess(ds);
    const QString broken = fixturePath(QStringLiteral("invalidos/PL_000049_2026.KRD"));
    const QString error = errorOf([&] { ds.loadFromFile(broken); });
    // A damaged file is reported with the byte where reading stopped; the test fixes the path and
    // the form but not the number.
    QVERIFY2(error.startsWith(QStringLiteral("Arquivo \"%1\", byte ").arg(QDir::toNativeSeparators(broken))),
             qPrintable(error));
    QVERIFY(!ds.isActive());
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.fieldCount(), 0);

    const QString missing = QStringLiteral("/nao/existe/CP_1.KRD");
    // A missing file has no byte position, and the message shows the path with the separators of
    // the platform.
    QCOMPARE(errorOf([&] { ds.loadFromFile(missing); }),
             QStringLiteral("Arquivo \"%1\": o arquivo não existe.").arg(QDir::toNativeSeparators(missing)));
}

void TestClientDataSet::conversions_data()
{
    // field type, size, setter ("s" text, "i" integer, "f" float, "d" date-time, "n" clear), input,
    // then what asString, asInteger and asFloat give ("!" = raises DataSetError).
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<QString>("asInteger");
    QTest::addColumn<QString>("asFloat");

    const int f = int(FieldType::Float);
    const int c = int(FieldType::Currency);
    const int i = int(FieldType::Integer);
    const int si = int(FieldType::SmallInt);
    const int s = int(FieldType::String);
    const int m = int(FieldType::Memo);
    const int dt = int(FieldType::DateTime);
    // Text uses the decimal comma. Reading 1234.5 as an integer gives 1234, the even neighbour, as
    // 2.5 gives 2 in the next row and 7.5 gives 8 further down.
    QTest::newRow("float from float") << f << 0 << "f" << QVariant(1234.5) << "1234,5"
                                      << "1234"
                                      << "1234.5";
    QTest::newRow("float rounds half to even") << f << 0 << "f" << QVariant(2.5) << "2,5"
                                               << "2"
                                               << "2.5";
    QTest::newRow("float from text with comma") << c << 0 << "s" << QVariant("0,335") << "0,335"
                                                << "0"
                                                << "0.335";
    // Empty text clears a number field: the value is null and not a stored zero, although both
    // read as 0.
    QTest::newRow("float from empty text is null") << f << 0 << "s" << QVariant("") << ""
                                                   << "0"
                                                   << "0";
    // The decimal sign is the comma, so a point is refused and not taken for a thousands
    // separator.
    QTest::newRow("float from bad text") << f << 0 << "s" << QVariant("12.5") << "!"
                                         << ""
                                         << "";
    QTest::newRow("integer from text") << i << 0 << "s" << QVariant("42") << "42"
                                       << "42"
                                       << "42";
    QTest::newRow("integer from float rounds") << i << 0 << "f" << QVariant(7.5) << "8"
                                               << "8"
                                               << "8";
    // A small integer has 16 bits and ends at 32767. The value is refused rather than cut down.
    QTest::newRow("small integer out of range") << si << 0 << "i" << QVariant(40000) << "!"
                                                << ""
                                                << "";
    // Text too long for its field is cut without an error, unlike a number out of range.
    QTest::newRow("string cut to its size") << s << 5 << "s" << QVariant("abcdefgh") << "abcde"
                                            << "!"
                                            << "!";
    // The text can be read as a float but not as an integer: a text with a fraction is refused
    // there and not rounded.
    QTest::newRow("string holding a number") << s << 10 << "s" << QVariant("12,5") << "12,5"
                                             << "!"
                                             << "12.5";
    QTest::newRow("string from integer") << s << 10 << "i" << QVariant(7) << "7"
                                         << "7"
                                         << "7";
    QTest::newRow("memo keeps line breaks") << m << 0 << "s" << QVariant("a\r\nb") << "a\r\nb"
                                            << "!"
                                            << "!";
    // As a float a date-time is the count of days since 30 December 1899 with the time as a
    // fraction: 09:30 is 9.5 / 24 = 0.3958333.
    QTest::newRow("date-time") << dt << 0 << "d" << QVariant(QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC))
                               << "05/03/2026 09:30:00"
                               << "!"
                               << "46086.3958333333";
    // At midnight the text is the date alone, and the float has no fraction.
    QTest::newRow("date-time at midnight")
        << dt << 0 << "d" << QVariant(QDateTime(QDate(2026, 2, 10), QTime(0, 0), Qt::UTC)) << "10/02/2026"
        << "!"
        << "46063";
    // Seconds may be missing in the text that is set; they are there in the text read back.
    QTest::newRow("date-time from text") << dt << 0 << "s" << QVariant("15/01/2026 17:00") << "15/01/2026 17:00:00"
                                         << "!"
                                         << "46037.7083333333";
    QTest::newRow("null reads as empty and zero") << f << 0 << "n" << QVariant() << ""
                                                  << "0"
                                                  << "0";
}

void TestClientDataSet::conversions()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, setter);
    QFETCH(QVariant, input);
    QFETCH(QString, asString);
    QFETCH(QString, asInteger);
    QFETCH(QString, asFloat);
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("V"), FieldType(type), size);
    ds.createDataSet();
    ds.append();
    Field& field = ds.fieldByName(QStringLiteral("V"));
    const QString setError = errorOf([&] {
        if (setter == u"s")
            field.setAsString(input.toString());
        else if (setter == u"i")
            field.setAsInteger(input.toLongLong());
        else if (setter == u"f")
            field.setAsFloat(input.toDouble());
        else if (setter == u"d")
            field.setAsDateTime(input.toDateTime());
        else
            field.clear();
    });
    // A "!" for asString means that setting the value must fail already. The row ends here,
    // because there is nothing to read back.
    if (asString == u"!") {
        QVERIFY(!setError.isEmpty());
        return;
    }
    QVERIFY2(setError.isEmpty(), qPrintable(setError));
    ds.post();
    // Null after clear(), and after an empty text in a Float field; the other rows must have
    // stored a value.
    QCOMPARE(field.isNull(), setter == u"n" || (input.toString().isEmpty() && type == int(FieldType::Float)));
    QCOMPARE(field.asString(), asString);
    const auto check = [](const std::function<QString()>& read, const QString& expected) {
        // Reads once inside errorOf() to catch a refusal, and a second time for the value when
        // there was none.
        const QString error = errorOf([&] { (void)read(); });
        if (expected == u"!")
            return !error.isEmpty();
        return error.isEmpty() && read() == expected;
    };
    QVERIFY(check([&] { return QString::number(field.asInteger()); }, asInteger));
    // Fifteen significant digits, as in the table: enough for ten decimals of a five-digit day
    // count.
    QVERIFY(check([&] { return QString::number(field.asFloat(), 'g', 15); }, asFloat));
}

void TestClientDataSet::textMustFitTheCodePage()
{
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("DES_NOME"), FieldType::String, 100);
    ds.createDataSet();
    ds.append();
    Field& name = ds.fieldByName(QStringLiteral("DES_NOME"));
    // The dash and the euro sign are in Windows-1252 but not in Latin-1, so the accepted set has
    // to be the wider one.
    name.setAsString(QStringLiteral("José da Conceição – Ltda €"));
    QCOMPARE(name.asString(), QStringLiteral("José da Conceição – Ltda €"));
    QCOMPARE(errorOf([&] { name.setAsString(QStringLiteral("Łódź")); }),
             QStringLiteral("O texto para o campo \"DES_NOME\" tem caracteres que o arquivo não pode guardar."));
    // The refused text must leave the earlier value in the field, and not an empty or
    // half-converted one.
    QCOMPARE(name.asString(), QStringLiteral("José da Conceição – Ltda €"));
}

void TestClientDataSet::displayText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("item number") << int(FieldType::Integer) << "0000"
                                 << "7"
                                 << "0007";
    // The pattern is written with a comma for thousands and a point for decimals, whatever the
    // signs shown: 1234,5 comes out as 1.234,5000.
    QTest::newRow("quantity") << int(FieldType::Float) << "#,##0.0000"
                              << "1234,5"
                              << "1.234,5000";
    // The third decimal is a five and the shown value goes up, to 1.234,57.
    QTest::newRow("total") << int(FieldType::Currency) << "#,##0.00"
                           << "1234,565"
                           << "1.234,57";
    QTest::newRow("no format") << int(FieldType::Float) << ""
                               << "2,5"
                               << "2,5";
    // In the pattern mm is the month and nn the minutes.
    QTest::newRow("date with time") << int(FieldType::DateTime) << "dd/mm/yyyy hh:nn"
                                    << "05/03/2026 09:30"
                                    << "05/03/2026 09:30";
    // A null stays blank under a number format; it must not appear as 0,00.
    QTest::newRow("null") << int(FieldType::Float) << "#,##0.00"
                          << ""
                          << "";
}

void TestClientDataSet::displayText()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("V"), FieldType(type));
    ds.createDataSet();
    ds.fieldByName(QStringLiteral("V")).setDisplayFormat(format);
    ds.append();
    ds.fieldByName(QStringLiteral("V")).setAsString(text);
    ds.post();
    QCOMPARE(ds.fieldByName(QStringLiteral("V")).displayText(), shown);
    // Display settings of created fields outlive close().
    ds.close();
    ds.createDataSet();
    // createDataSet() is called anew after close(), and the format set before the first opening
    // still has to be there.
    QCOMPARE(ds.fieldByName(QStringLiteral("V")).displayFormat(), format);
}

// The object of the purchase repeats on every record: it must be stored once, not once per record.
void TestClientDataSet::repeatedValueStoredOnce()
{
    const QString object = QString(2000, u'x');
    ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("DES_OBJETO"), FieldType::Memo);
    ds.addFieldDef(QStringLiteral("NRO_ITEM"), FieldType::Integer);
    ds.createDataSet();
    for (int i = 0; i < 2000; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("DES_OBJETO")).setAsString(object);
        ds.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(i);
        ds.post();
    }
    // The texts alone would take 2000 times 2000 characters, 4 million bytes. The limit leaves 100
    // bytes per record, room for one shared copy and the small values.
    QVERIFY2(ds.packet().records().memoryUse() < 200000,
             qPrintable(QString::number(ds.packet().records().memoryUse())));

    QTemporaryDir dir;
    ds.saveToFile(dir.filePath(QStringLiteral("p.KRD")));
    // The file does hold the text once per record; the sharing exists in memory alone.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("p.KRD"))).size() > 4000000);
    ClientDataSet reread;
    reread.loadFromFile(dir.filePath(QStringLiteral("p.KRD")));
    // The reader has to find the repeats again by itself: less than a tenth of the text bytes may
    // be in use after loading.
    QVERIFY(reread.packet().records().memoryUse() < 4000000 / 10);
    reread.last();
    QCOMPARE(reread.fieldByName(QStringLiteral("DES_OBJETO")).asString(), object);
}

// The opening of a process edits every record and looks every lot up; on 30,000 items a step that
// touches all records per record would take minutes instead of a moment.
// Every record goes to the front of the index; how the time grows with the size is measured by
// bench/bench_dataset, not here.
void TestClientDataSet::largeProcessInTheWorstOrder()
{
    constexpr int items = 30000;
    ClientDataSet processo;
    for (const char* name : {"NRO_LOTE", "NRO_ITEM"})
        processo.addFieldDef(QString::fromLatin1(name), FieldType::Integer);
    processo.addFieldDef(QStringLiteral("DES_LOTE"), FieldType::String, 100);
    processo.addFieldDef(QStringLiteral("NRO_FORNECEDOR"), FieldType::String, 14);
    processo.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    processo.createDataSet();
    // Counts down, so each new record sorts before all the earlier ones.
    for (int i = items; i > 0; --i) {
        processo.append();
        // Fifty items to a lot: items 1 to 50 give lot 1, item 51 gives lot 2, and item 30,000
        // gives lot 600.
        processo.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger((i - 1) / 50 + 1);
        processo.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(i);
        processo.fieldByName(QStringLiteral("DES_LOTE")).setAsString(QStringLiteral("LOTE %1").arg((i - 1) / 50 + 1));
        processo.post();
    }
    processo.disableControls();
    // Looked up once outside the loop; the field follows the current record.
    Field& supplier = processo.fieldByName(QStringLiteral("NRO_FORNECEDOR"));
    for (processo.first(); !processo.eof(); processo.next()) {
        processo.edit();
        supplier.setAsString(QStringLiteral("11222333000181"));
        processo.post();
    }
    processo.enableControls();
    ClientDataSet lote;
    ProcessRecord::buildLotDataSet(processo, lote);
    // One record per lot, whatever the number of its items: 30,000 / 50 = 600.
    QCOMPARE(lote.recordCount(), items / 50);
    lote.last();
    QCOMPARE(lote.fieldByName(QStringLiteral("DES_LOTE")).asString(), QStringLiteral("LOTE 600"));
    processo.last();
    // The last record in index order is the one appended first, so the order held through all the
    // edits.
    QCOMPARE(processo.fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), items);
    QCOMPARE(supplier.asString(), QStringLiteral("11222333000181"));
}

// The tests need no windows, so they run on a core application and without a display.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
