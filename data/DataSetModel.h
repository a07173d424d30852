#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <vector>

class ClientDataSet;
class Field;

// The data source between a ClientDataSet and a grid: one row per visible record, read on demand (nothing is
// copied), and a fixed table of columns bound to fields by name. While the dataset's controls are disabled it
// passes nothing on; enabling them refreshes the rows and the current row.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString title;
        Qt::Alignment titleAlignment = Qt::AlignLeft;
        int width = 0; // pixels; 0 takes the width from the field's DisplayWidth
    };

    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const;
    void setColumnWidth(int column, int width); // records a width; the view applies it
    // The field shown in a column; nullptr while the dataset is closed or lacks the field.
    Field* field(int column) const;

    // Zero-based row of the dataset's current record, -1 when there is none.
    int currentRow() const;
    // Makes the record of that row the current one; the dataset fires afterScroll. Out-of-range rows are ignored.
    void moveToRow(int row);

    // The text a grid shows for a value of the field: DisplayFormat for numbers, our general date and
    // number texts otherwise (platform/), empty for a null.
    static QString displayText(const Field& field, const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The dataset moved, or its records were refreshed; row is currentRow().
    void currentRowChanged(int row);

private:
    void onAfterScroll();
    void onLayoutChanged();
    void onRecordChanged(int row);
    void onControlsEnabled();
    void resetRows();
    void resolveFields();
    bool controlsDisabled() const;

    QPointer<ClientDataSet> m_dataSet;
    std::vector<Column> m_columns;
    std::vector<int> m_fieldIndex; // per column, checked against the field name before use
    int m_rowCount = 0;
    bool m_pendingReset = false;
    bool m_pendingRepaint = false;
    bool m_pendingScroll = false;
};
