/*
 * Makes variants of the fixture process files for tests and compares written files with the ones
 * they came from. Two levels of access are used: ClientDataSet for the records as a program sees
 * them, and DataPacket, through readStored, for the rows as stored, with their states and change
 * log. rowsInItemOrder numbers rows the way compareStoredHistory expects them in replaced. Both
 * comparisons return an empty string when all is as expected and otherwise describe the first
 * difference.
 */
#include "support/ProcessFiles.h"

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "proposal/ProcessRecord.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace PR = ProcessRecord;

namespace ProcessFiles {

// Copies a fixture under its bare file name, so two fixtures of the same name from different
// folders overwrite each other in folder. Returns an empty string when the copy fails.
QString copyFixture(const QString& folder, const QString& fixture)
{
    // The sample files shipped with the program are named from the checkout's root.
    const QString origem = fixture.startsWith(QLatin1String("examples/"))
        ? QStringLiteral(EXAMPLES_DIR "/") + fixture.mid(9)
        : QStringLiteral(TEST_FIXTURES_DIR "/") + fixture;
    const QString destino = QDir(folder).filePath(fixture.section(u'/', -1));
    QFile::remove(destino);
    if (!QFile::copy(origem, destino))
        return {};
    // The copy takes over the source's permissions, and a read-only source would leave a file that
    // a test cannot save to.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return destino;
}

QString withTallyingCode(const QString& folder, const QString& fixture, const QString& code, const QString& name)
{
    ClientDataSet dados;
    dados.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/") + fixture);
    for (dados.first(); !dados.eof(); dados.next()) {
        dados.edit();
        dados.fieldByName(PR::IDT_TIPOAPURACAO).setAsString(code);
        dados.post();
    }
    const QString destino = QDir(folder).filePath(name);
    dados.saveToFile(destino);
    return destino;
}

// Makes two items for each entry of lots and numbers the items on through the lots. With lots 1
// and 2, lot 1 gets items 1 and 2, and lot 2 gets items 3 and 4; item 3 has code 1003, the name
// PRODUTO 3 and quantity 30.
QString withLots(const QString& folder, const QList<int>& lots, const QString& name)
{
    // The first record of a quotation in lot mode lends its header and item fields to every item.
    ClientDataSet modelo;
    modelo.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/processos/CP_000123_2026.KRD"));
    // The index decides which record is first, so it is set before first().
    modelo.setIndexFieldNames(PR::INDEX_PROCESSO);
    modelo.first();
    QList<QVariant> valores;
    for (const auto& campo : modelo.fields())
        valores << campo->value();

    ClientDataSet dados;
    for (const auto& campo : modelo.fields())
        dados.addFieldDef(campo->fieldName(), campo->dataType(), campo->size());
    dados.createDataSet();
    int item = 0;
    for (const int lote : lots) {
        for (int i = 0; i < 2; ++i) {
            ++item;
            dados.append();
            for (int c = 0; c < modelo.fieldCount(); ++c) {
                if (!valores.at(c).isValid())
                    continue;
                Field& campo = *dados.fields().at(c);
                // Dates are copied as dates, and other types pass through text. asString reads the
                // model's current record, so modelo must stay on its first record during these
                // loops.
                if (valores.at(c).typeId() == QMetaType::QDateTime)
                    campo.setAsDateTime(valores.at(c).toDateTime());
                else
                    campo.setAsString(modelo.fields().at(c)->asString());
            }
            // These come after the copy loop, which would otherwise put the model's values back.
            dados.fieldByName(PR::NRO_LOTE).setAsInteger(lote);
            dados.fieldByName(PR::DES_LOTE).setAsString(QStringLiteral("LOTE %1").arg(lote));
            dados.fieldByName(PR::NRO_ITEM).setAsInteger(item);
            dados.fieldByName(PR::COD_PRODUTO).setAsInteger(1000 + item);
            dados.fieldByName(PR::DES_PRODUTO).setAsString(QStringLiteral("PRODUTO %1").arg(item));
            dados.fieldByName(PR::QTD_PRODUTO).setAsFloat(10 * item);
            dados.post();
        }
    }
    const QString destino = QDir(folder).filePath(name);
    dados.saveToFile(destino);
    return destino;
}

// Rebuilds the fixture with one field turned into a string field of size 20, whatever its type
// was, which lets it hold text a numeric field could not. The other fields keep their definitions
// and values.
QString withText(const QString& folder, const QString& fixture, const QString& field, const QString& value,
                 bool lastOnly, const QString& name)
{
    ClientDataSet modelo;
    modelo.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/") + fixture);
    ClientDataSet dados;
    for (const auto& campo : modelo.fields()) {
        if (campo->fieldName() == field)
            dados.addFieldDef(field, FieldType::String, 20);
        else
            dados.addFieldDef(campo->fieldName(), campo->dataType(), campo->size());
    }
    dados.createDataSet();
    const int ultimo = modelo.recordCount();
    int registro = 0;
    for (modelo.first(); !modelo.eof(); modelo.next()) {
        ++registro;
        dados.append();
        for (int c = 0; c < modelo.fieldCount(); ++c) {
            const Field& origem = *modelo.fields().at(c);
            Field& destino = *dados.fields().at(c);
            if (origem.isNull())
                continue;
            if (origem.value().typeId() == QMetaType::QDateTime)
                destino.setAsDateTime(origem.asDateTime());
            else
                destino.setAsString(origem.asString());
        }
        // With lastOnly the earlier records keep what was copied above; registro counts from 1, so
        // it equals ultimo on the last record.
        if (!lastOnly || registro == ultimo)
            dados.fieldByName(field).setAsString(value);
        dados.post();
    }
    const QString destino = QDir(folder).filePath(name);
    dados.saveToFile(destino);
    return destino;
}

// Walks both files together: the supplier fields must hold supplier and name on every record, the
// proposal fields must match proposals for the items listed there, and everything else must equal
// original, nulls included.
QString compareProposalFile(const QString& written, const QString& original, const QString& supplier,
                            const QString& name, const QHash<int, Proposal>& proposals)
{
    ClientDataSet gravado;
    ClientDataSet origem;
    gravado.loadFromFile(written);
    origem.loadFromFile(original);
    // Both sides need the same index, as records are paired by position only.
    gravado.setIndexFieldNames(PR::INDEX_PROCESSO);
    origem.setIndexFieldNames(PR::INDEX_PROCESSO);

    if (gravado.fieldCount() != origem.fieldCount())
        return QStringLiteral("%1 fields instead of %2").arg(gravado.fieldCount()).arg(origem.fieldCount());
    for (int c = 0; c < origem.fieldCount(); ++c) {
        const Field& a = *gravado.fields().at(c);
        const Field& b = *origem.fields().at(c);
        if (a.fieldName() != b.fieldName() || a.dataType() != b.dataType() || a.size() != b.size())
            return QStringLiteral("field %1 is %2 instead of %3").arg(c).arg(a.fieldName(), b.fieldName());
    }
    // The loop below stops at the end of origem alone, so unequal counts have to be caught here.
    if (gravado.recordCount() != origem.recordCount())
        return QStringLiteral("%1 records instead of %2").arg(gravado.recordCount()).arg(origem.recordCount());

    const QSet<QString> fornecedor {PR::NRO_FORNECEDOR, PR::DES_NOME};
    const QSet<QString> proposta {PR::DES_MARCA, PR::QTD_PROPOSTA, PR::VLR_PROPOSTA, PR::VLR_TOTALPROPOSTA};
    QSet<int> vistos;
    for (gravado.first(), origem.first(); !origem.eof(); gravado.next(), origem.next()) {
        const int item = static_cast<int>(origem.fieldByName(PR::NRO_ITEM).asInteger());
        // Items are looked up by number alone, without the lot. An item missing from proposals has
        // its proposal fields compared with the original's.
        const auto esperada = proposals.constFind(item);
        if (esperada != proposals.constEnd())
            vistos.insert(item);
        for (const auto& campo : origem.fields()) {
            const QString nomeCampo = campo->fieldName();
            const Field& lido = gravado.fieldByName(nomeCampo);
            const QString onde = QStringLiteral("item %1, %2: ").arg(item).arg(nomeCampo);
            if (fornecedor.contains(nomeCampo)) {
                const QString valor = nomeCampo == PR::DES_NOME ? name : supplier;
                if (lido.asString() != valor)
                    return onde + QStringLiteral("\"%1\" instead of \"%2\"").arg(lido.asString(), valor);
            } else if (proposta.contains(nomeCampo) && esperada != proposals.constEnd()) {
                // Numbers are compared exactly, with no tolerance, so they must survive the save
                // and load unchanged.
                const bool igual = nomeCampo == PR::DES_MARCA ? lido.asString() == esperada->marca
                                                              : lido.asFloat()
                        == (nomeCampo == PR::QTD_PROPOSTA       ? esperada->quantidade
                                : nomeCampo == PR::VLR_PROPOSTA ? esperada->valorUnitario
                                                                : esperada->valorTotal);
                if (!igual)
                    return onde + QStringLiteral("\"%1\" not as recorded").arg(lido.asString());
            } else if (lido.value() != campo->value() || lido.isNull() != campo->isNull()) {
                return onde + QStringLiteral("\"%1\" instead of \"%2\"").arg(lido.asString(), campo->asString());
            }
        }
    }
    // Catches proposals for items the file does not have: with proposals for 3 and 9 and items 1
    // to 5, vistos holds only 3, and 1 differs from 2.
    if (vistos.size() != proposals.size())
        return QStringLiteral("some recorded items are missing from the file");
    return {};
}

namespace {

// Reads a file as a bare packet, with no data set between, so that rows replaced by later edits
// can be examined too.
bool readStored(const QString& file, DataPacket& packet, QString& error)
{
    PacketReader reader;
    if (!reader.read(file, packet)) {
        error = reader.errorString();
        return false;
    }
    return true;
}

// Gives null a text of its own, so that it does not compare equal to an empty string.
QByteArray valueText(const DataPacket& packet, int row, int column)
{
    return packet.records().isNull(row, column) ? QByteArray("<null>") : packet.xmlText(row, column);
}

} // namespace

// Writes supplier straight into the stored rows instead of going through edit and post as
// withTallyingCode does. The result is in binary form whatever the fixture's was.
QString withStoredSupplier(const QString& folder, const QString& fixture, const QString& supplier, const QString& name)
{
    DataPacket packet;
    QString error;
    if (!readStored(QStringLiteral(TEST_FIXTURES_DIR "/") + fixture, packet, error))
        return {};
    const int column = packet.columnOf(PR::NRO_FORNECEDOR);
    for (int r = 0; r < packet.records().rowCount(); ++r) {
        // Rows whose supplier is null or empty are left so. The loop covers all stored rows, not
        // just those of the current records.
        if (!packet.records().isNull(r, column) && !packet.records().bytes(r, column).isEmpty())
            packet.records().setBytes(r, column, supplier.toLatin1());
    }
    const QString destino = QDir(folder).filePath(name);
    PacketWriter writer;
    if (!writer.write(destino, packet, PacketFormat::Binary))
        return {};
    return destino;
}

// Lists the rows of the current records by lot and then item, numbered from 1. Rows 0, 1 and 2
// holding lot 2 item 3, lot 1 item 2 and lot 1 item 1 give 3, 2, 1. An unreadable file gives an
// empty list.
QList<int> rowsInItemOrder(const QString& file)
{
    DataPacket packet;
    QString error;
    if (!readStored(file, packet, error))
        return {};
    const int lote = packet.columnOf(PR::NRO_LOTE);
    const int item = packet.columnOf(PR::NRO_ITEM);
    QList<int> rows(packet.recordRows().cbegin(), packet.recordRows().cend());
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const qint64 la = packet.value(a, lote).toLongLong();
        const qint64 lb = packet.value(b, lote).toLongLong();
        return la != lb ? la < lb : packet.value(a, item).toLongLong() < packet.value(b, item).toLongLong();
    });
    for (int& row : rows)
        ++row;
    return rows;
}

// Checks the stored rows after edits. replaced lists the edited rows, counted from 1, in the order
// their new versions were appended, and each must be a row of original. With 3 rows loaded and
// replaced holding 2, written must have 4 rows: row 2 with its old values but marked Original, row
// 4 marked Modified, the entries 4, 2, 8 at the end of the change log, and row 4 in the record
// that row 2 had.
QString compareStoredHistory(const QString& written, const QString& original, const QList<int>& replaced)
{
    DataPacket gravado;
    DataPacket origem;
    QString error;
    if (!readStored(written, gravado, error) || !readStored(original, origem, error))
        return error;
    const int loaded = origem.records().rowCount();
    if (gravado.records().rowCount() != loaded + replaced.size())
        return QStringLiteral("%1 stored rows instead of %2 + %3")
            .arg(gravado.records().rowCount())
            .arg(loaded)
            .arg(replaced.size());
    if (gravado.fields().size() != origem.fields().size())
        return QStringLiteral("the fields differ");
    for (int r = 0; r < loaded; ++r) {
        const quint8 expected = quint8(origem.rowState(r) | (replaced.contains(r + 1) ? RowState::Original : 0));
        if (gravado.rowState(r) != expected)
            return QStringLiteral("row %1: state %2 instead of %3").arg(r + 1).arg(gravado.rowState(r)).arg(expected);
        for (int c = 0; c < origem.fields().size(); ++c) {
            if (origem.fields()[c].isPseudo())
                continue;
            // The text does not show how a value is stored, so the status is compared as well.
            if (gravado.records().storedStatus(r, c) != origem.records().storedStatus(r, c)
                || valueText(gravado, r, c) != valueText(origem, r, c))
                return QStringLiteral("row %1, %2: \"%3\" instead of \"%4\" as loaded")
                    .arg(r + 1)
                    .arg(origem.fieldName(c), QString::fromLatin1(valueText(gravado, r, c).left(40)),
                         QString::fromLatin1(valueText(origem, r, c).left(40)));
        }
    }
    QList<qint64> log = origem.changeLog();
    for (qsizetype k = 0; k < replaced.size(); ++k) {
        const int row = loaded + int(k);
        // The new version of a row that was itself inserted keeps the Inserted mark.
        const quint8 expected = quint8(RowState::Modified | (origem.rowState(replaced[k] - 1) & RowState::Inserted));
        if (gravado.rowState(row) != expected)
            return QStringLiteral("new row %1: state %2 instead of %3")
                .arg(row + 1)
                .arg(gravado.rowState(row))
                .arg(expected);
        log << row + 1 << replaced[k] << 8;
        // Blobs the edit left alone are stored as "not changed".
        for (int c = 0; c < gravado.fields().size(); ++c) {
            // Edits checked here must therefore leave every blob field untouched.
            if (gravado.fields()[c].isBlob() && gravado.records().storedStatus(row, c) != RecordStore::Status::Blank)
                return QStringLiteral("new row %1, %2: stored with a value").arg(row + 1).arg(gravado.fieldName(c));
        }
    }
    if (gravado.changeLog() != log)
        return QStringLiteral("CHANGE_LOG differs: %1").arg(gravado.changeLog().size());
    if (gravado.recordCount() != origem.recordCount())
        return QStringLiteral("%1 records instead of %2").arg(gravado.recordCount()).arg(origem.recordCount());
    // Record order must not change: each record stays at its place and points at the new row when
    // its old one was replaced.
    for (int i = 0; i < gravado.recordCount(); ++i) {
        int row = origem.recordRow(i) + 1;
        for (qsizetype k = 0; k < replaced.size(); ++k) {
            // The new number is above loaded, so no later entry of replaced can match it again.
            if (replaced[k] == row)
                row = loaded + int(k) + 1;
        }
        if (gravado.recordRow(i) + 1 != row)
            return QStringLiteral("record %1 is row %2 instead of %3")
                .arg(i + 1)
                .arg(gravado.recordRow(i) + 1)
                .arg(row);
    }
    return {};
}

} // namespace ProcessFiles
