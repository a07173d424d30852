/*
 * Shows a dataset as table rows without copying its records: cell texts are read when a view asks,
 * and what is kept is a row count, the columns and a field position for each column. Signals from
 * the dataset arrive in the on... slots, which turn them into model resets, repaints or
 * currentRowChanged. While the dataset's controls are disabled the slots just set pending flags,
 * and onControlsEnabled() later acts on them once. Rows are zero-based here and record numbers
 * one-based in the dataset, so each crossing adds or subtracts 1.
 */
#include "data/DataSetModel.h"

#include "data/ClientDataSet.h"
#include "data/FieldTypeTraits.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"

namespace {

// Brings the three date and time forms a value may have to the QDateTime that formatDateTime()
// takes. A date gets midnight and a time gets 1899-12-30, day 0 of the platform's date-time
// numbers; anything else is left to QVariant's own conversion.
QDateTime toDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC);
    return value.toDateTime();
}

} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(ClientDataSet* dataSet)
{
    // Setting the same dataset again must stop here, since a second round of connects would make
    // every slot run twice per signal.
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &ClientDataSet::afterScroll, this, &DataSetModel::onAfterScroll);
        connect(dataSet, &ClientDataSet::layoutChanged, this, &DataSetModel::onLayoutChanged);
        connect(dataSet, &ClientDataSet::recordChanged, this, &DataSetModel::onRecordChanged);
        connect(dataSet, &ClientDataSet::controlsEnabled, this, &DataSetModel::onControlsEnabled);
        // By the time destroyed is emitted the QPointer is already null, so resetRows() finds no
        // dataset and leaves the model with zero rows.
        connect(dataSet, &QObject::destroyed, this, &DataSetModel::resetRows);
    }
    resetRows();
    emit currentRowChanged(currentRow());
}

ClientDataSet* DataSetModel::dataSet() const
{
    return m_dataSet;
}

void DataSetModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // m_fieldIndex must have one entry per column before a view can ask for data again, because
    // field() indexes it without a check of its own. Hence this runs inside the reset.
    resolveFields();
    endResetModel();
    emit currentRowChanged(currentRow());
}

const std::vector<DataSetModel::Column>& DataSetModel::columns() const
{
    return m_columns;
}

void DataSetModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < int(m_columns.size()))
        m_columns[size_t(column)].width = width;
}

Field* DataSetModel::field(int column) const
{
    if (!m_dataSet || !m_dataSet->isActive() || column < 0 || column >= int(m_columns.size()))
        return nullptr;
    // The cached position is only a shortcut: the dataset may have been reopened with other fields
    // while its controls were disabled, so the name decides.
    const QString& name = m_columns[size_t(column)].fieldName;
    const auto& fields = m_dataSet->fields();
    const int index = m_fieldIndex[size_t(column)];
    if (index >= 0 && index < int(fields.size()) && fields[size_t(index)]->fieldName() == name)
        return fields[size_t(index)].get();
    // Reached when the column had no field at the last resolveFields() or when the cached position
    // now holds another name. The cache is left as it is, so the search by name repeats until the
    // next reset.
    return m_dataSet->findField(name);
}

int DataSetModel::currentRow() const
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return -1;
    return m_dataSet->recNo() - 1;
}

void DataSetModel::moveToRow(int row)
{
    if (!m_dataSet || !m_dataSet->isActive() || row < 0 || row >= m_dataSet->recordCount())
        return;
    // Leaving out the move to the record already current keeps a view that answers
    // currentRowChanged with moveToRow() from starting another round.
    if (m_dataSet->recNo() != row + 1)
        m_dataSet->setRecNo(row + 1);
}

// Works from the value alone, so a grid can format any row without moving the dataset to it. The
// kind of the field picks the conversion; the display format, where set, replaces the default
// pattern for numbers, dates and times, and the other kinds ignore it.
QString DataSetModel::displayText(const Field& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const FieldTypeTraits& traits = fieldTypeTraits(field.dataType());
    const QString pattern = field.displayFormat();
    switch (traits.kind) {
    case FieldKind::Integer: {
        const qint64 number = value.toLongLong();
        return pattern.isEmpty() ? QString::number(number) : formatFloat(pattern, number);
    }
    case FieldKind::Float:
    case FieldKind::Decimal: {
        const double number = value.toDouble();
        return pattern.isEmpty() ? floatToStr(number) : formatFloat(pattern, number);
    }
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    case FieldKind::Date:
        return formatDateTime(pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern, toDateTime(value));
    case FieldKind::Time:
        return formatDateTime(pattern.isEmpty() ? QStringLiteral("hh:nn:ss") : pattern, toDateTime(value));
    case FieldKind::DateTime:
    case FieldKind::TimeStamp:
        return formatDateTime(pattern.isEmpty() ? QStringLiteral("c") : pattern, toDateTime(value));
    case FieldKind::Binary:
        return QStringLiteral("(BLOB)");
    case FieldKind::Text: {
        if (traits.sized)
            return value.toString();
        // A memo's cell is one line high.
        QString text = value.toString();
        // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the single characters
        // first would leave two spaces.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    default:
        return value.toString();
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // Gives the count announced at the last reset, not the dataset's live one: views must see the
    // number change only between beginResetModel() and endResetModel(). A valid parent has no
    // children, as in any flat table.
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(m_columns.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return {};
    const Field* field = this->field(index.column());
    if (role == Qt::TextAlignmentRole) {
        // Only the horizontal part of the field's alignment is used; a column without a field
        // falls back to left.
        const Qt::Alignment horizontal = field ? field->alignment() & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    // A paint may come while the controls are disabled and the rows are not yet refreshed:
    // rows that no longer exist show nothing.
    if (!field || index.row() >= m_dataSet->recordCount())
        return {};
    return displayText(*field, m_dataSet->valueAt(index.row(), field->index()));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= int(m_columns.size()))
        return {};
    const Column& column = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((column.titleAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataSetModel::onAfterScroll()
{
    if (controlsDisabled()) {
        m_pendingScroll = true;
        return;
    }
    emit currentRowChanged(currentRow());
}

void DataSetModel::onLayoutChanged()
{
    if (controlsDisabled()) {
        m_pendingReset = true;
        return;
    }
    resetRows();
    emit currentRowChanged(currentRow());
}

void DataSetModel::onRecordChanged(int row)
{
    if (controlsDisabled()) {
        m_pendingRepaint = true;
        return;
    }
    // With no columns the last index would have column -1, and a row past m_rowCount is one the
    // views have not been told of yet.
    if (row >= 0 && row < m_rowCount && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole});
}

void DataSetModel::onControlsEnabled()
{
    // A differing count forces a reset even if no layout change was noted: with 10 rows announced
    // and 11 records now, a mere repaint would leave the last one out.
    const bool reset
        = m_pendingReset || (m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0) != m_rowCount;
    const bool repaint = m_pendingRepaint;
    const bool scroll = m_pendingScroll;
    // Cleared before anything is emitted, so that what a receiver's own action marks as pending is
    // not wiped afterwards. m_pendingReset is cleared in resetRows().
    m_pendingRepaint = m_pendingScroll = false;
    // A reset makes views read everything again, so it covers a pending repaint. Without one the
    // whole table is repainted, since the flag does not say which rows changed.
    if (reset)
        resetRows();
    else if (repaint && m_rowCount > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1), {Qt::DisplayRole});
    if (reset || repaint || scroll)
        emit currentRowChanged(currentRow());
}

void DataSetModel::resetRows()
{
    beginResetModel();
    m_rowCount = m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    // Any full reset, including one from setDataSet(), satisfies a pending one.
    m_pendingReset = false;
    resolveFields();
    endResetModel();
}

void DataSetModel::resolveFields()
{
    // -1 marks a column without a field. It stays for all of them while the dataset is closed, and
    // field() then returns nullptr before looking at it.
    m_fieldIndex.assign(m_columns.size(), -1);
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (const Field* field = m_dataSet->findField(m_columns[c].fieldName))
            m_fieldIndex[c] = field->index();
    }
}

bool DataSetModel::controlsDisabled() const
{
    return m_dataSet && m_dataSet->controlsDisabled();
}
