#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"

#include <QHash>

#include <vector>

// State shared by ClientDataSet and its Field objects.
struct ClientDataSet::Private
{
    struct FieldDef
    {
        QString name;
        FieldType type;
        int size;
    };
    struct Display
    {
        QString format;
        int width = -1;
        Qt::Alignment alignment;
        bool alignmentSet = false;
    };
    struct Filter
    {
        int column = -1;
        bool isNumber = false;
        long double number = 0;
        QByteArray bytes; // string fields: the value in the packet's encoding
    };

    ClientDataSet* q = nullptr;
    std::vector<FieldDef> defs;
    QHash<QString, Display> persistentDisplay; // by upper-case name, for datasets made by createDataSet()
    bool fromDefs = false;

    bool active = false;
    State state = State::Inactive;
    DataPacket packet;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<int> columnOfField;
    std::vector<QString> fieldNames;
    std::vector<Display> display;

    QString indexText;
    std::vector<int> indexColumns;
    QString filterText;
    bool filtered = false;
    Filter filter;

    // Records are the packet's (DataPacket::recordRow() gives a record's latest stored version), so that a new
    // version made by an edit keeps the record's place, its bookmark and its position in the view.
    std::vector<int> sorted; // every record in index order
    std::vector<int> view; // the visible records in index order
    int current = -1; // position in view
    bool eof = true;
    bool bof = true;
    int editRow = -1; // stored row being edited or inserted
    int editRecord = -1; // the record edited; -1 while inserting
    std::vector<uchar> backup; // the record's values before edit(), as seen
    std::vector<uchar> storedBackup; // and its stored statuses, for an edit in place
    int disableCount = 0;

    int currentRow() const; // store row the fields read and write; -1 for none
    int currentRecord() const; // record at the current position; -1 for none
    int rowOf(int record) const { return packet.recordRow(record); }
    void checkActive() const;
    void checkBrowse(); // posts a pending edit before a move
    void rebuildSorted();
    void rebuildView();
    bool matchesFilter(int record) const;
    bool lessThan(int a, int b) const; // records
    bool changedSince(const uchar* before, int row, int c) const; // before: the row's bytes at edit()
    std::vector<int> parseIndex(const QString& names) const;
    Filter parseFilter(const QString& text) const;
    void buildFields();
    void moveTo(int position);
    // The index in fields of the field so named (blanks around the name and case ignored), -1 when absent.
    int fieldIndex(QStringView name) const;
    int fieldIndex(QLatin1StringView name) const;
    Field* field(int index) const; // nullptr for -1
    int column(const QString& name) const; // packet column of a field name, -1 when absent
    void clearAll();
};
