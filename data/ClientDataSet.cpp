/*
 * Presents a packet as a cursor over records, with an index order, a filter and an edit cycle. A
 * view position leads to a record, the record to the stored row with its present version, and a
 * field index to a packet column. The sorted list holds the records in index order, and the view
 * keeps those that pass the filter, so sorted is brought up to date before the view. Moving the
 * cursor posts a pending edit first; edit() and append() end in post() or cancel(). Signals
 * announce changes of layout, record and position, and failures are thrown as DataSetError.
 */
#include "data/ClientDataSet.h"

#include "data/ClientDataSetPrivate.h"
#include "data/CodePage.h"
#include "data/FieldTypeTraits.h"
#include "data/PacketReader.h"
#include "data/PacketValue.h"
#include "data/PacketWriter.h"
#include "platform/DataSetError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>

namespace {

// The numeric value of a cell of a numeric, date or time field, for ordering, filtering and locating.
long double numericOf(const DataPacket& packet, int row, int column)
{
    // The cell's status is not looked at here, so callers test isNull() first.
    const PacketField& f = packet.fields()[column];
    const uchar* p = packet.records().fixedValue(row, column);
    switch (fieldTypeTraits(packet.fieldType(column)).kind) {
    case FieldKind::Float:
        return f.size == 4 ? PacketValue::readF32(p) : PacketValue::readF64(p);
    case FieldKind::DateTime:
        return PacketValue::readF64(p);
    case FieldKind::Integer:
    case FieldKind::Boolean:
    case FieldKind::Date:
    case FieldKind::Time: {
        quint64 raw = 0;
        // Only f.size bytes are copied into a zeroed 64-bit value, which gives the right number on
        // a little-endian host.
        std::memcpy(&raw, p, size_t(f.size));
        if (f.code() == PacketType::Int || f.code() == PacketType::Date || f.code() == PacketType::Time) {
            // Carries the sign up from the field's own width. The two bytes FE FF are moved up 48
            // bits and back down with the sign kept, giving -2; without this they would read as
            // 65534.
            const int shift = 64 - 8 * f.size;
            return static_cast<long double>(static_cast<qint64>(raw << shift) >> shift);
        }
        return static_cast<long double>(raw);
    }
    default:
        // Other kinds, decimals among them, go through their text and a double, so they compare
        // with a double's precision.
        return packet.value(row, column).toString().toDouble();
    }
}

bool isNumericKind(FieldType type)
{
    // Dates and times count as numeric here, which suits ordering. Filtering and locating leave
    // them out by further tests of their own.
    const FieldKind kind = fieldTypeTraits(type).kind;
    return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Decimal
        || kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime
        || kind == FieldKind::Boolean;
}

// Index of the name among names, blanks around the name and case ignored; -1 when absent. A template so that the
// program's Latin-1 names are compared as they are, with no QString made for them. Case folding maps each character
// to one character, so a name of another length is passed over without the character-by-character comparison.
template<typename View>
int indexOfName(const std::vector<QString>& names, View name)
{
    const View wanted = name.trimmed();
    // With duplicate names the first one wins, so a later field of the same name is reached
    // through fields() and not by name.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() == wanted.size() && names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

template<typename Name>
DataSetError fieldNotFound(Name name)
{
    return DataSetError(QStringLiteral("Campo \"%1\" não encontrado.").arg(name));
}

// Turns an absent field into an exception, so that findField() can answer null while fieldByName()
// throws for the same lookup.
template<typename Name>
Field& found(Field* field, Name name)
{
    if (!field)
        throw fieldNotFound(name);
    return *field;
}

} // namespace

// ---------------------------------------------------------------- Private

int ClientDataSet::Private::currentRow() const
{
    if (!active)
        return -1;
    // While editing, the row is the one being written, so a field reads back what was just set in
    // it and not the committed version.
    if (state == State::Edit || state == State::Insert)
        return editRow;
    const int record = currentRecord();
    return record < 0 ? -1 : packet.recordRow(record);
}

int ClientDataSet::Private::currentRecord() const
{
    if (!active)
        return -1;
    if (state == State::Edit)
        return editRecord;
    // A record being inserted has no record number until commitInsert() gives it one.
    if (state == State::Insert)
        return -1;
    return current >= 0 && current < int(view.size()) ? view[size_t(current)] : -1;
}

void ClientDataSet::Private::checkActive() const
{
    if (!active)
        throw DataSetError(QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
}

void ClientDataSet::Private::checkBrowse()
{
    // Leaving a record this way keeps its changes. The post may reorder the view, so callers read
    // positions and records after this call and not before it.
    if (state == State::Edit || state == State::Insert)
        q->post();
}

int ClientDataSet::Private::fieldIndex(QStringView name) const
{
    return indexOfName(fieldNames, name);
}

int ClientDataSet::Private::fieldIndex(QLatin1StringView name) const
{
    return indexOfName(fieldNames, name);
}

Field* ClientDataSet::Private::field(int index) const
{
    return index < 0 ? nullptr : fields[size_t(index)].get();
}

int ClientDataSet::Private::column(const QString& name) const
{
    // Fields and packet columns are numbered apart because pseudo columns get no field. If column
    // 1 is pseudo, field 1 is column 2.
    const int index = fieldIndex(name);
    return index < 0 ? -1 : columnOfField[size_t(index)];
}

std::vector<int> ClientDataSet::Private::parseIndex(const QString& names) const
{
    std::vector<int> columns;
    if (names.trimmed().isEmpty()) {
        // Without an index of its own the dataset follows the packet's default order.
        if (const PacketParam* order = packet.param("DEFAULT_ORDER")) {
            // The param counts fields from 1, so 3 means column 2. Numbers out of range or of
            // pseudo columns are passed over, whereas an unknown name in an index text throws.
            for (qint64 number : order->arrayValues()) {
                if (number >= 1 && number <= packet.fields().size() && !packet.fields()[int(number - 1)].isPseudo())
                    columns.push_back(int(number - 1));
            }
        }
        return columns;
    }
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops the gap in "A;;B" but not the blank in "A; ;B", which would
        // otherwise be looked up as a name.
        if (part.trimmed().isEmpty())
            continue;
        const int c = column(part);
        if (c < 0)
            throw fieldNotFound(part.trimmed());
        columns.push_back(c);
    }
    return columns;
}

ClientDataSet::Private::Filter ClientDataSet::Private::parseFilter(const QString& text) const
{
    // The lazy value group leaves trailing blanks out: from "UF = 'SP'  " it captures UF and 'SP'
    // with its quotes.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(.*?)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const auto unsupported = [&text]() {
        return DataSetError(
            QStringLiteral("Expressão de filtro não suportada: \"%1\". O filtro aceita apenas CAMPO = valor.")
                .arg(text));
    };
    // An empty value is refused, so "CAMPO =" is not a way to ask for nulls; an empty string has
    // to be written as ''.
    if (!match.hasMatch() || match.captured(2).isEmpty())
        throw unsupported();
    Filter filter;
    filter.column = column(match.captured(1));
    if (filter.column < 0)
        throw fieldNotFound(match.captured(1));
    QString value = match.captured(2);
    const FieldType type = packet.fieldType(filter.column);
    const bool quoted = value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'');
    if (quoted) {
        value = value.mid(1, value.size() - 2);
        // With the outer quotes gone, a quote inside must be doubled. 'D''Avila' passes and
        // becomes D'Avila, while 'D'Avila' is refused.
        if (value.contains(QRegularExpression(QStringLiteral("(^|[^'])'([^']|$)"))))
            throw unsupported();
        value.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    if (isStringType(type) || type == FieldType::Memo) {
        // A text field takes a bare value only if it looks like a plain number. It is still
        // compared as text, so 0012 does not match a stored 12.
        if (!quoted && !QRegularExpression(QStringLiteral("^-?[0-9]+([.][0-9]+)?$")).match(value).hasMatch())
            throw unsupported();
        // The value is encoded once into the form the cells are stored in, so that matchesFilter()
        // can compare bytes without decoding each record. The match is therefore exact, letter
        // case included.
        if (type == FieldType::WideString)
            filter.bytes = QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
        else if (!CodePage::encode(packet.codePage(), value, filter.bytes))
            filter.bytes = QByteArray(1, '\0') + value.toUtf8(); // cannot be stored, so matches nothing
        return filter;
    }
    if (!isNumericKind(type) || type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime)
        throw unsupported();
    bool ok = false;
    filter.number = value.toDouble(&ok);
    if (!ok) {
        if (type == FieldType::Boolean
            && (value.compare(u"True", Qt::CaseInsensitive) == 0
                || value.compare(u"False", Qt::CaseInsensitive) == 0)) {
            filter.number = value.compare(u"True", Qt::CaseInsensitive) == 0 ? 1 : 0;
            ok = true;
        }
    }
    if (!ok)
        throw unsupported();
    filter.isNumber = true;
    return filter;
}

bool ClientDataSet::Private::matchesFilter(int record) const
{
    // A default Filter has no column, which is how an empty filter text lets every record through
    // while filtering is on.
    if (!filtered || filter.column < 0)
        return true;
    const int row = rowOf(record);
    const RecordStore& store = packet.records();
    // A null matches no filter value, not even the empty string.
    if (store.isNull(row, filter.column))
        return false;
    if (filter.isNumber) {
        // Compared as truth values: any stored number other than zero equals True, whereas a plain
        // comparison would accept just the number 1.
        if (packet.fieldType(filter.column) == FieldType::Boolean)
            return (numericOf(packet, row, filter.column) != 0) == (filter.number != 0);
        return numericOf(packet, row, filter.column) == filter.number;
    }
    const RecordStore::Column& c = store.column(filter.column);
    const QByteArrayView value
        = c.arena ? store.bytes(row, filter.column) : QByteArrayView(store.fixedValue(row, filter.column), c.size);
    return value == filter.bytes;
}

bool ClientDataSet::Private::changedSince(const uchar* before, int row, int c) const
{
    const RecordStore& store = packet.records();
    const int shift = (c & 3) * 2;
    // The image edit() took with copyFull() begins with the row's status bitmap, two bits per
    // column, and the slots are found in it by the same offsets as in a live row.
    const int oldStatus = (before[c >> 2] >> shift) & 3;
    if (oldStatus != int(store.status(row, c)))
        return true;
    // Equal statuses other than Value, such as two nulls, carry no bytes to compare.
    if (oldStatus != int(RecordStore::Status::Value))
        return false;
    const RecordStore::Column& column = store.column(c);
    const uchar* oldSlot = before + column.slotOffset;
    // An arena slot merely leads to its bytes, so the bytes are compared and not the slots.
    if (column.arena)
        return store.arenaBytes(oldSlot) != store.bytes(row, c);
    return std::memcmp(oldSlot, store.fixedValue(row, c), size_t(column.size)) != 0;
}

bool ClientDataSet::Private::lessThan(int recordA, int recordB) const
{
    const int a = rowOf(recordA);
    const int b = rowOf(recordB);
    const RecordStore& store = packet.records();
    for (int c : indexColumns) {
        const bool nullA = store.isNull(a, c);
        const bool nullB = store.isNull(b, c);
        if (nullA || nullB) {
            // A null against a value decides the order. Two nulls count as equal, and the next
            // index column decides.
            if (nullA != nullB)
                return nullA; // nulls sort first
            continue;
        }
        const FieldType type = packet.fieldType(c);
        if (isNumericKind(type) || type == FieldType::Bcd || type == FieldType::FmtBcd) {
            const long double x = numericOf(packet, a, c);
            const long double y = numericOf(packet, b, c);
            if (x != y)
                return x < y;
        } else {
            // Text is ordered by character codes, not by a locale's rules, so capitals come before
            // small letters.
            const int order = packet.value(a, c).toString().compare(packet.value(b, c).toString());
            if (order != 0)
                return order < 0;
        }
    }
    // Equal keys must give false both ways: the standard sort and search functions need a strict
    // order, and this is what keeps equal records in the order they already have.
    return false;
}

void ClientDataSet::Private::rebuildSorted()
{
    const int rows = packet.recordCount();
    sorted.resize(size_t(rows));
    // Starting from record order gives the order used without an index, and the stable sort then
    // keeps records with equal keys in it.
    for (int r = 0; r < rows; ++r)
        sorted[size_t(r)] = r;
    // Files are mostly written in their index order already: one pass tells, and the sort is skipped.
    const auto less = [this](int a, int b) { return lessThan(a, b); };
    if (!indexColumns.empty() && !std::is_sorted(sorted.begin(), sorted.end(), less))
        std::stable_sort(sorted.begin(), sorted.end(), less);
}

void ClientDataSet::Private::rebuildView()
{
    // The view takes its order from sorted and is not sorted itself, so sorted must be up to date
    // before this runs.
    view.clear();
    view.reserve(sorted.size());
    for (int r : sorted) {
        if (matchesFilter(r))
            view.push_back(r);
    }
}

void ClientDataSet::Private::moveTo(int position)
{
    // Position 7 in a view of 5 becomes 4, and an empty view gives -1 with both flags set. In a
    // view with records both flags are cleared, even on the first or last one; next() and prior()
    // set them when they find nowhere to go.
    current = view.empty() ? -1 : std::clamp(position, 0, int(view.size()) - 1);
    eof = view.empty();
    bof = view.empty();
    emit q->afterScroll();
}

void ClientDataSet::Private::buildFields()
{
    fields.clear();
    columnOfField.clear();
    fieldNames.clear();
    display.clear();
    const QList<PacketField>& packetFields = packet.fields();
    for (int c = 0; c < packetFields.size(); ++c) {
        if (packetFields[c].isPseudo())
            continue;
        // The four lists filled here run in parallel and share this index, so an entry has to go
        // into each of them for every field.
        const int index = int(fields.size());
        fields.push_back(std::unique_ptr<Field>(new Field(q, index)));
        columnOfField.push_back(c);
        fieldNames.push_back(packet.fieldName(c));
        Display settings;
        // Display settings kept by name are applied to fields built from definitions. A packet
        // from a file starts with default ones.
        if (fromDefs)
            settings = persistentDisplay.value(packet.fieldName(c).toUpper());
        display.push_back(settings);
    }
}

void ClientDataSet::Private::clearAll()
{
    // The index text, the filter text and its switch, the field definitions and the disable count
    // are kept, so the next open applies the same order and filter again.
    active = false;
    state = State::Inactive;
    packet = DataPacket();
    fields.clear();
    columnOfField.clear();
    fieldNames.clear();
    display.clear();
    indexColumns.clear();
    filter = Filter();
    sorted.clear();
    view.clear();
    current = -1;
    eof = bof = true;
    editRow = -1;
    editRecord = -1;
    backup.clear();
    storedBackup.clear();
}

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Private calls back through q to post and to emit signals, so it is set before anything else
    // can run.
    d->q = this;
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::addFieldDef(const QString& name, FieldType type, int size)
{
    if (d->active)
        throw DataSetError(QStringLiteral("Não é possível definir campos com o conjunto de dados aberto."));
    if (type == FieldType::Unknown || type == FieldType::Adt)
        throw DataSetError(QStringLiteral("Tipo de campo não suportado para \"%1\".").arg(name));
    d->defs.push_back({name, type, size});
}

void ClientDataSet::clearFieldDefs()
{
    if (d->active)
        throw DataSetError(QStringLiteral("Não é possível definir campos com o conjunto de dados aberto."));
    d->defs.clear();
    d->persistentDisplay.clear();
}

void ClientDataSet::createDataSet()
{
    if (d->active)
        throw DataSetError(QStringLiteral("Não é possível criar o conjunto de dados: ele já está aberto."));
    if (d->defs.empty())
        throw DataSetError(QStringLiteral("Não é possível criar o conjunto de dados: nenhum campo foi definido."));
    constexpr int lcidPortugueseBrazil = 1046;
    // Field names are encoded in the code page of the same locale that the LCID param below
    // announces.
    const int codePage = CodePage::fromLcid(lcidPortugueseBrazil);
    DataPacket packet;
    QList<PacketField> fields;
    for (const Private::FieldDef& def : d->defs)
        fields.append(DataPacket::makeField(def.name, def.type, def.size, codePage));
    packet.setParams({PacketParam::fromInt("LCID", lcidPortugueseBrazil)});
    packet.setFields(fields);
    // Set before the packet is opened, because buildFields() reads it to choose the display
    // settings.
    d->fromDefs = true;
    openPacket(std::move(packet));
}

void ClientDataSet::loadFromFile(const QString& fileName)
{
    // The old data goes before the file is read, so a failed load leaves the dataset closed and
    // not on its former contents.
    close();
    PacketReader reader;
    DataPacket packet;
    if (!reader.read(fileName, packet))
        throw DataSetError(reader.errorString());
    d->fromDefs = false;
    openPacket(std::move(packet));
}

void ClientDataSet::openPacket(DataPacket packet)
{
    if (d->active)
        close();
    // Types are checked while the packet is still a local value, so a refusal here needs nothing
    // undone.
    for (const PacketField& f : packet.fields()) {
        if (f.fieldType() == FieldType::Unknown)
            throw DataSetError(QStringLiteral("O campo \"%1\" tem um tipo que o conjunto de dados não lê.")
                                   .arg(CodePage::decode(packet.codePage(), f.name)));
    }
    d->packet = std::move(packet);
    d->active = true;
    d->state = State::Browse;
    // The index and the filter find their columns through the names gathered here, so the fields
    // are built before either text is parsed.
    d->buildFields();
    // An index or a filter that does not fit the packet's fields leaves the dataset closed.
    auto closeOnFailure = qScopeGuard([this] {
        d->clearAll();
        emit layoutChanged();
    });
    d->indexColumns = d->parseIndex(d->indexText);
    if (d->filtered)
        d->filter = d->parseFilter(d->filterText);
    // Parsing was the step that could refuse the packet; from here on the dataset stays open.
    closeOnFailure.dismiss();
    d->rebuildSorted();
    d->rebuildView();
    emit layoutChanged();
    d->moveTo(0);
}

void ClientDataSet::saveToFile(const QString& fileName, PacketFormat format) const
{
    d->checkActive();
    // A const method cannot post, and the packet already holds the unfinished row, so the caller
    // has to settle the edit first.
    if (d->state != State::Browse)
        throw DataSetError(
            QStringLiteral("O registro está em edição: confirme ou cancele a edição antes de gravar o arquivo."));
    PacketWriter writer;
    if (!writer.write(fileName, d->packet, format))
        throw DataSetError(writer.errorString());
}

void ClientDataSet::close()
{
    const bool wasActive = d->active;
    d->clearAll();
    if (wasActive)
        emit layoutChanged();
}

bool ClientDataSet::isActive() const
{
    return d->active;
}

const DataPacket& ClientDataSet::packet() const
{
    d->checkActive();
    return d->packet;
}

DataPacket ClientDataSet::takePacket()
{
    // A pending edit is posted so that it goes along with the packet, which is moved out before
    // close() replaces it with an empty one.
    d->checkActive();
    d->checkBrowse();
    DataPacket packet = std::move(d->packet);
    close();
    return packet;
}

ClientDataSet::State ClientDataSet::state() const
{
    return d->state;
}

const std::vector<std::unique_ptr<Field>>& ClientDataSet::fields() const
{
    return d->fields;
}

Field& ClientDataSet::fieldByName(const QString& name) const
{
    return found(findField(name), name);
}

Field& ClientDataSet::fieldByName(QLatin1StringView name) const
{
    return found(findField(name), name);
}

Field* ClientDataSet::findField(const QString& name) const
{
    return d->field(d->fieldIndex(name));
}

Field* ClientDataSet::findField(QLatin1StringView name) const
{
    return d->field(d->fieldIndex(name));
}

int ClientDataSet::fieldCount() const
{
    return int(d->fields.size());
}

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    if (d->active) {
        d->checkBrowse();
        // The record number is kept because positions lose their meaning when the order changes;
        // it finds the same record again afterwards.
        const int record = d->currentRecord();
        // Parsed before anything is stored, so an unknown name throws with the old order and text
        // still in force.
        d->indexColumns = d->parseIndex(names);
        d->indexText = names;
        d->rebuildSorted();
        d->rebuildView();
        emit layoutChanged();
        const auto it = std::find(d->view.begin(), d->view.end(), record);
        d->moveTo(it == d->view.end() ? 0 : int(it - d->view.begin()));
        return;
    }
    // On a closed dataset the names cannot be checked yet; openPacket() parses them and fails if
    // they do not fit.
    d->indexText = names;
}

QString ClientDataSet::indexFieldNames() const
{
    return d->indexText;
}

void ClientDataSet::setFilter(const QString& expression)
{
    if (d->active && d->filtered) {
        d->checkBrowse();
        d->filter = d->parseFilter(expression); // throws before anything changes
        d->filterText = expression;
        d->rebuildView();
        emit layoutChanged();
        d->moveTo(0);
        return;
    }
    // With filtering off or the dataset closed the text is kept unchecked, so a bad expression is
    // refused later, when filtering starts or a packet opens.
    d->filterText = expression;
}

QString ClientDataSet::filter() const
{
    return d->filterText;
}

void ClientDataSet::setFiltered(bool on)
{
    if (!d->active) {
        d->filtered = on;
        return;
    }
    d->checkBrowse();
    // The text is parsed before the switch is set, so a refused expression does not turn filtering
    // on.
    if (on) {
        // An empty filter text shows every record.
        d->filter = d->filterText.trimmed().isEmpty() ? Private::Filter() : d->parseFilter(d->filterText);
        d->filtered = true;
        d->rebuildView();
        emit layoutChanged();
        d->moveTo(0);
        return;
    }
    // Removing the filter only adds records to the view, so the current one is found again.
    // Without a current record the cursor goes to the first.
    const int record = d->currentRecord();
    d->filtered = false;
    d->filter = Private::Filter();
    d->rebuildView();
    emit layoutChanged();
    const auto it = std::find(d->view.begin(), d->view.end(), record);
    d->moveTo(it == d->view.end() ? 0 : int(it - d->view.begin()));
}

bool ClientDataSet::filtered() const
{
    return d->filtered;
}

void ClientDataSet::first()
{
    d->checkActive();
    d->checkBrowse();
    d->moveTo(0);
}

void ClientDataSet::last()
{
    d->checkActive();
    d->checkBrowse();
    // An empty view gives -1 here, which moveTo() turns into no position.
    d->moveTo(int(d->view.size()) - 1);
}

void ClientDataSet::next()
{
    d->checkActive();
    d->checkBrowse();
    // Stepping past the last record sets eof, leaves the cursor on that record and sends no
    // signal. From the first of three records, the third call sets it, so a loop that runs until
    // eof visits each record once.
    if (d->current + 1 >= int(d->view.size())) {
        d->eof = true;
        return;
    }
    ++d->current;
    d->eof = false;
    d->bof = false;
    emit afterScroll();
}

void ClientDataSet::prior()
{
    d->checkActive();
    d->checkBrowse();
    // The mirror of next(): bof is set by trying to go before the first record, not by arriving
    // there.
    if (d->current <= 0) {
        d->bof = true;
        return;
    }
    --d->current;
    d->eof = false;
    d->bof = false;
    emit afterScroll();
}

bool ClientDataSet::eof() const
{
    // A closed dataset is at both ends, so a loop that runs until eof does not start.
    return !d->active || d->eof;
}

bool ClientDataSet::bof() const
{
    return !d->active || d->bof;
}

bool ClientDataSet::isEmpty() const
{
    // A record being inserted counts, though it is not in the view yet.
    return !d->active || (d->view.empty() && d->state != State::Insert);
}

int ClientDataSet::recNo() const
{
    // Numbers start at 1, so 0 is free to mean no record or one still being inserted.
    if (!d->active || d->state == State::Insert || d->current < 0)
        return 0;
    return d->current + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    d->checkActive();
    d->checkBrowse();
    // A number out of range leaves the cursor where it is, though a pending edit has already been
    // posted.
    if (recNo < 1 || recNo > int(d->view.size()))
        return;
    d->current = recNo - 1;
    d->eof = false;
    d->bof = false;
    emit afterScroll();
}

int ClientDataSet::recordCount() const
{
    return d->active ? int(d->view.size()) : 0;
}

bool ClientDataSet::locate(const QString& fieldName, const QVariant& value)
{
    d->checkActive();
    d->checkBrowse();
    return locate(fieldByName(fieldName), value);
}

bool ClientDataSet::locate(QLatin1StringView fieldName, const QVariant& value)
{
    d->checkActive();
    d->checkBrowse();
    return locate(fieldByName(fieldName), value);
}

// The search itself, on an active dataset in browse state.
bool ClientDataSet::locate(const Field& field, const QVariant& value)
{
    // The search covers the whole view from its start and not from the cursor, and the cursor
    // moves only on a match.
    const int c = d->columnOfField[size_t(field.index())];
    const FieldType type = field.dataType();
    size_t from = 0;
    bool ordered = false;
    if (!d->indexColumns.empty() && d->indexColumns.front() == c && isNumericKind(type) && type != FieldType::Date
        && type != FieldType::DateTime && type != FieldType::Time) {
        // The view is ordered on this field: start at the first record not below the value.
        bool ok = false;
        const long double wanted = value.toDouble(&ok);
        if (ok && value.isValid() && !value.isNull()) {
            const RecordStore& store = d->packet.records();
            // Nulls sort first, so they count as below the value. With keys null, 2, 5, 5, 9 and 5
            // wanted, the binary search stops at position 2, the first of the fives.
            const auto it = std::partition_point(d->view.begin(), d->view.end(), [&](int record) {
                const int r = d->rowOf(record);
                return store.isNull(r, c) || numericOf(d->packet, r, c) < wanted;
            });
            from = size_t(it - d->view.begin());
            ordered = true;
        }
    }
    for (size_t i = from; i < d->view.size(); ++i) {
        const int row = d->rowOf(d->view[i]);
        bool match;
        // An invalid or null variant asks for a null cell, and nothing else matches one.
        if (d->packet.records().isNull(row, c)) {
            match = value.isNull() || !value.isValid();
        } else if (!value.isValid() || value.isNull()) {
            match = false;
        } else if (isNumericKind(type) && type != FieldType::Date && type != FieldType::DateTime
                   && type != FieldType::Time) {
            bool ok = false;
            // A value that does not convert to a number matches nothing, instead of being taken
            // for zero.
            const double wanted = value.toDouble(&ok);
            match = ok && numericOf(d->packet, row, c) == wanted;
        } else if (type == FieldType::Date || type == FieldType::DateTime || type == FieldType::SqlTimeStamp) {
            // The second comparison lets a bare date match a date-time at midnight, since
            // toDateTime() gives a date the start of its day.
            match = d->packet.value(row, c) == value || d->packet.value(row, c).toDateTime() == value.toDateTime();
        } else {
            match = d->packet.value(row, c).toString() == value.toString();
        }
        // In index order the equal keys stand together at the starting point, so the first
        // mismatch ends the search: 6 wanted among 5 and 9 stops at the 9.
        if (!match && ordered)
            break;
        if (match) {
            d->current = int(i);
            d->eof = false;
            d->bof = false;
            emit afterScroll();
            return true;
        }
    }
    return false;
}

void ClientDataSet::append()
{
    d->checkActive();
    d->checkBrowse();
    // The new row stays out of sorted and view until post(). The cursor position is left alone,
    // which is where cancel() returns to.
    d->editRow = d->packet.beginInsert();
    d->editRecord = -1;
    d->state = State::Insert;
    d->eof = false;
    d->bof = false;
    emit afterScroll();
}

void ClientDataSet::edit()
{
    d->checkActive();
    // A second call must not take new backups, or cancel() would go back to half-edited values.
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    const int record = d->currentRecord();
    if (record < 0)
        throw DataSetError(QStringLiteral("Não há registro para editar: o conjunto de dados está vazio."));
    // The values as they were, to tell what the edit changed; the fields write into the version the packet
    // gives for the edit (a new one, or the record's own when made since loading).
    const int old = d->rowOf(record);
    const int row = d->packet.beginVersion(record);
    const RecordStore& store = d->packet.records();
    // When the packet lets the edit write into the record's own row, these copies are the only way
    // back. The stored statuses are kept apart because they can differ from the shown ones in the
    // row image.
    d->backup.resize(size_t(store.rowBytes()));
    store.copyFull(old, d->backup.data());
    d->storedBackup.assign(store.storedBitmap(old), store.storedBitmap(old) + store.bitmapBytes());
    d->editRow = row;
    d->editRecord = record;
    d->state = State::Edit;
}

void ClientDataSet::post()
{
    d->checkActive();
    if (d->state == State::Browse)
        return;
    const int row = d->editRow;
    const bool inserted = d->state == State::Insert;
    const int record = inserted ? d->packet.commitInsert(row) : d->editRecord;
    if (!inserted)
        d->packet.commitVersion(record, row);
    // Takes the old row image out before the edit state is cleared: the comparisons below still
    // need it, and the signals must find the dataset in browse state.
    std::vector<uchar> before;
    before.swap(d->backup);
    d->storedBackup.clear();
    d->state = State::Browse;
    d->editRow = -1;
    d->editRecord = -1;

    const auto lessThan = [this](int a, int b) { return d->lessThan(a, b); };
    if (!inserted) {
        bool keysChanged = false;
        for (int c : d->indexColumns)
            keysChanged = keysChanged || d->changedSince(before.data(), row, c);
        const bool filterChanged
            = d->filtered && d->filter.column >= 0 && d->changedSince(before.data(), row, d->filter.column);
        if (!keysChanged && !filterChanged) {
            // The common case, a value that orders nothing: the record keeps its place.
            emit recordChanged(d->current);
            return;
        }
        // The record still stands where its old key put it, so it is found by number and removed
        // first; upper_bound() needs the rest to be in order.
        d->sorted.erase(std::find(d->sorted.begin(), d->sorted.end(), record));
        d->sorted.insert(std::upper_bound(d->sorted.begin(), d->sorted.end(), record, lessThan), record);
        const int oldPosition = d->current;
        d->rebuildView();
        const auto it = std::find(d->view.begin(), d->view.end(), record);
        emit layoutChanged();
        // The cursor keeps its position and so lands on the record that followed. If the last of 5
        // leaves, position 4 is clamped to 3.
        if (it == d->view.end()) {
            // No longer passes the filter: it leaves the view.
            d->moveTo(oldPosition);
            return;
        }
        d->current = int(it - d->view.begin());
        d->eof = false;
        d->bof = false;
        return;
    }

    // A new record takes its place in index order, after the records with equal keys.
    d->sorted.insert(std::upper_bound(d->sorted.begin(), d->sorted.end(), record, lessThan), record);
    // A new record that fails the filter is kept in the packet and in sorted but stays out of the
    // view, and the cursor position does not change.
    if (d->matchesFilter(record)) {
        // The view has the same order as sorted, so one search places the record without a
        // rebuild. Without an index no record is less than another, and the place is the end.
        const auto place = std::upper_bound(d->view.begin(), d->view.end(), record, lessThan);
        const auto at = d->view.insert(place, record);
        d->current = int(at - d->view.begin());
    }
    d->eof = false;
    d->bof = false;
    emit layoutChanged();
}

void ClientDataSet::cancel()
{
    if (!d->active || d->state == State::Browse)
        return;
    RecordStore& store = d->packet.records();
    if (d->state == State::Edit) {
        // A row other than the record's own is a version made for this edit, so it is dropped and
        // the old row was never touched. Otherwise the edit wrote in place and has to be undone
        // from the backups.
        if (d->editRow != d->rowOf(d->editRecord)) {
            d->packet.discardVersion(d->editRecord, d->editRow);
        } else {
            if (!d->backup.empty())
                std::memcpy(store.rowData(d->editRow), d->backup.data(), d->backup.size());
            // The row image does not cover the stored statuses, so those that differ are put back
            // column by column; otherwise a save would write the statuses of the cancelled edit.
            for (int c = 0; c < store.columnCount(); ++c) {
                const int shift = (c & 3) * 2;
                const auto status = RecordStore::Status((d->storedBackup[size_t(c >> 2)] >> shift) & 3);
                if (store.storedStatus(d->editRow, c) != status)
                    store.setStoredStatus(d->editRow, c, status);
            }
        }
        d->state = State::Browse;
        d->editRow = -1;
        d->editRecord = -1;
        d->backup.clear();
        d->storedBackup.clear();
        emit recordChanged(d->current);
        return;
    }
    d->packet.discardInsert(d->editRow);
    d->state = State::Browse;
    d->editRow = -1;
    // The position has not changed, but append() cleared both end flags, and in an empty view they
    // have to be set again.
    d->moveTo(d->current);
}

void ClientDataSet::setEveryRecord(const QList<Field*>& fields, const QStringList& texts)
{
    d->checkActive();
    d->checkBrowse();
    Q_ASSERT(fields.size() == texts.size());
    if (d->view.empty() || fields.isEmpty())
        return;
    // A copy, because the view is rebuilt at the end. Records hidden by the filter are not in it
    // and keep their values.
    const std::vector<int> records = d->view;
    const int position = d->current;
    const bool eof = d->eof;
    const bool bof = d->bof;

    // The first record goes through the ordinary edit, so that each text is converted and checked as a typed one.
    d->current = 0;
    const auto restore = [&] {
        d->current = position;
        d->eof = eof;
        d->bof = bof;
    };
    // A text refused leaves every record and the cursor as they were.
    auto undoOnFailure = qScopeGuard([&] {
        // The edit is cancelled while the cursor is still on the first record, so that the signal
        // it sends names that record; then the cursor goes back.
        cancel();
        restore();
    });
    edit();
    for (qsizetype i = 0; i < fields.size(); ++i)
        fields[i]->setAsString(texts[i]);
    undoOnFailure.dismiss();
    const int model = d->editRow;
    // Committed directly and not through post(), which would reorder the view and send signals for
    // this one record before the others are written.
    d->packet.commitVersion(records.front(), model);
    d->state = State::Browse;
    d->editRow = -1;
    d->editRecord = -1;
    d->backup.clear();
    d->storedBackup.clear();

    // The others take the first one's stored values (a copy: the store may move while it grows).
    RecordStore& store = d->packet.records();
    struct Value
    {
        int column;
        RecordStore::Status status;
        QByteArray bytes; // the arena value, or the fixed slot's bytes
    };
    std::vector<Value> values;
    for (const Field* field : fields) {
        const int c = d->columnOfField[size_t(field->index())];
        const RecordStore::Column& column = store.column(c);
        // The status is read from the model row after conversion, so a text that made the field
        // null makes it null in every record.
        Value value {c, store.status(model, c), {}};
        if (value.status == RecordStore::Status::Value && !column.pseudo)
            value.bytes = column.arena
                ? store.bytes(model, c).toByteArray()
                : QByteArray(reinterpret_cast<const char*>(store.fixedValue(model, c)), column.size);
        values.push_back(std::move(value));
    }
    // Room for the remaining versions is made at once, one less than the records because the first
    // already has its own.
    d->packet.reserveVersions(int(records.size()) - 1);
    for (size_t i = 1; i < records.size(); ++i) {
        const int record = records[i];
        const int row = d->packet.beginVersion(record);
        for (const Value& value : values) {
            if (value.status != RecordStore::Status::Value)
                store.setStatus(row, value.column, value.status);
            else if (store.column(value.column).arena)
                store.setBytes(row, value.column, value.bytes);
            else
                store.setFixed(row, value.column, value.bytes.constData());
        }
        d->packet.commitVersion(record, row);
    }

    // A written field that orders or filters the records moves them, as a post of each would.
    bool reorder = false;
    for (const Value& value : values) {
        reorder = reorder
            || std::find(d->indexColumns.begin(), d->indexColumns.end(), value.column) != d->indexColumns.end()
            || (d->filtered && d->filter.column == value.column);
    }
    if (reorder) {
        // If the order or the filter depends on a written field, positions no longer hold, so the
        // record under the cursor is remembered by its number.
        const int current = position >= 0 && position < int(records.size()) ? records[size_t(position)] : -1;
        d->rebuildSorted();
        d->rebuildView();
        const auto it = std::find(d->view.begin(), d->view.end(), current);
        // If that record has left the view, the position is kept but limited to the last one:
        // position 7 with 3 records left becomes 2, and an empty view gives -1.
        d->current = it == d->view.end() ? std::min(position, int(d->view.size()) - 1) : int(it - d->view.begin());
        d->eof = d->view.empty() || eof;
        d->bof = d->view.empty() || bof;
    } else {
        restore();
    }
    // One signal serves the whole change, however many records were written.
    emit layoutChanged();
}

ClientDataSet::Bookmark ClientDataSet::getBookmark() const
{
    if (!d->active)
        return -1;
    // A bookmark is a record number and not a position, so it still holds after a new order or
    // filter. It is -1 when there is no current record, as during an insert.
    return d->currentRecord();
}

void ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    d->checkActive();
    d->checkBrowse();
    // The -1 of a bookmark taken without a record is ignored, whereas a record that is not in the
    // view throws.
    if (bookmark < 0)
        return;
    const auto it = std::find(d->view.begin(), d->view.end(), int(bookmark));
    if (it == d->view.end())
        throw DataSetError(QStringLiteral("Registro não encontrado: o marcador não está entre os registros visíveis."));
    d->current = int(it - d->view.begin());
    d->eof = false;
    d->bof = false;
    emit afterScroll();
}

// A bookmark is a plain number, so there is nothing to release.
void ClientDataSet::freeBookmark(Bookmark) { }

void ClientDataSet::disableControls()
{
    // Counted so that calls can nest. The signals of this class are still sent meanwhile; whoever
    // receives them has to ask controlsDisabled().
    ++d->disableCount;
}

void ClientDataSet::enableControls()
{
    // A call without a matching disableControls() is ignored, so the count cannot go below zero
    // and upset later pairs.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0)
        emit controlsEnabled();
}

bool ClientDataSet::controlsDisabled() const
{
    return d->disableCount > 0;
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    // Here row is a position in the view, counted from 0, and not a stored row. Anything out of
    // range gives an invalid QVariant instead of an exception.
    if (!d->active || row < 0 || row >= int(d->view.size()) || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return d->packet.value(d->rowOf(d->view[size_t(row)]), d->columnOfField[size_t(fieldIndex)]);
}
