#pragma once

#include "data/Field.h"
#include "data/RecordStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

// Bits of a packet type word (upper half of the format's 32-bit field type).
namespace PacketType {
constexpr quint16 CodeMask = 0x003F;
constexpr quint16 Varying = 0x0040;
constexpr quint16 Array = 0x0080;
constexpr quint16 Pseudo = 0x0100;
constexpr quint16 CompressedArray = 0x0200;
constexpr quint16 Embedded = 0x0400;
constexpr quint16 Roundtrip = 0x8000;

constexpr quint16 Int = 1;
constexpr quint16 UInt = 2;
constexpr quint16 Bool = 3;
constexpr quint16 Float = 4;
constexpr quint16 Bcd = 5;
constexpr quint16 Date = 6;
constexpr quint16 Time = 7;
constexpr quint16 TimeStamp = 8;
constexpr quint16 AnsiString = 9;
constexpr quint16 WideString = 10;
constexpr quint16 Bytes = 11;
constexpr quint16 Adt = 12;
constexpr quint16 NestedTable = 14;
constexpr quint16 SqlTimeStamp = 17;
constexpr quint16 FmtBcd = 18;
constexpr quint16 Single = 27;
constexpr quint16 SqlTimeStampOffset = 36;
} // namespace PacketType

// A named property of a field or of the whole packet, kept exactly as stored in the binary form
// so that a re-save reproduces it byte for byte.
struct PacketParam
{
    QByteArray name; // packet code page bytes
    quint16 size = 0; // element size, or the width of the length prefix when varying
    quint16 type = 0; // type word
    QByteArray data; // the bytes after the type word: array count + elements, prefix + bytes, or the value
    bool element = false; // written as a <PARAM .../> element in the XML form (an "optional" param)

    bool isArray() const { return type & PacketType::Array; }
    qint64 intValue() const; // scalar integer or boolean; 0 when not one
    QList<qint64> arrayValues() const; // integer array elements
    qsizetype arrayCount() const; // how many values arrayValues() gives
    qint64 arrayValue(qsizetype i) const; // arrayValues()[i], without making the list
    QByteArray stringValue() const; // string param without its terminating NUL
    QString xmlText() const; // the text the XML form gives the value (raw bytes as Latin-1 for strings)

    static PacketParam fromInt(const QByteArray& name, qint32 value);
    static PacketParam fromUInt16(const QByteArray& name, quint16 value);
    static PacketParam fromString(const QByteArray& name, const QByteArray& value);
    static PacketParam fromArray(const QByteArray& name, quint16 elementSize, const QList<qint64>& values);
    static PacketParam fromBool(const QByteArray& name, bool value);
};

// One field descriptor. Children of an ADT field follow it and name it as their parent.
struct PacketField
{
    QByteArray name; // packet code page bytes
    quint16 size = 0;
    quint16 type = 0;
    quint16 attrs = 0;
    QList<PacketParam> params;
    int parent = -1; // column of the enclosing ADT field, -1 at the top level

    enum Attr : quint16
    {
        Hidden = 0x01,
        ReadOnly = 0x02,
        Required = 0x04,
        LinkField = 0x08
    };

    quint16 code() const { return type & PacketType::CodeMask; }
    bool isVarying() const { return type & PacketType::Varying; }
    bool isPseudo() const { return type & PacketType::Pseudo; }
    // A blob or memo (a U32 length and the bytes): a new version stores it as "not changed" unless it changed.
    bool isBlob() const { return code() == PacketType::Bytes && isVarying() && size == 4; }
    const PacketParam* param(const char* paramName) const;
    int width() const; // WIDTH param, 0 when absent
    QByteArray subtype() const; // SUBTYPE param, empty when absent
    FieldType fieldType() const; // Unknown for a type this engine does not read
    QString xmlType() const; // the XML "fieldtype" ("i4", "string", "bin.hex", ...)
};

// Row states of a change log (bits).
namespace RowState {
constexpr quint8 Original = 1; // a later version replaces this one
constexpr quint8 Deleted = 2;
constexpr quint8 Inserted = 4; // kept on every later version of an inserted record
constexpr quint8 Modified = 8; // a new version of an earlier row
} // namespace RowState

// A whole data packet: header, field descriptors, dataset params and the rows as stored: with a change log,
// every version of a record with its row state, and the CHANGE_LOG param. The records (the current view) are
// the latest version of each record that is not deleted, in the place of its first version; recordRow() gives
// the stored row of each. Editing through beginVersion()/commitVersion() and beginInsert()/commitInsert() adds
// to the log as other writers of the format do, so a packet saved again keeps its history.
class DataPacket
{
public:
    DataPacket();

    // Stored rows and the change log
    quint8 rowState(int row) const { return size_t(row) < m_rowStates.size() ? m_rowStates[size_t(row)] : 0; }
    const std::vector<quint8>& rowStates() const { return m_rowStates; }
    QList<qint64> changeLog() const; // CHANGE_LOG values, in triplets (new row, old row, operation), rows 1-based
    bool hasChangeLog() const { return param("CHANGE_LOG") != nullptr; }
    int loadedRowCount() const { return m_loadedRows; } // rows read from the file; later ones were made since
    // Sets the states, the records and the rows read; used by the readers once the log is checked.
    void setStoredRows(std::vector<quint8> states, std::vector<int> recordRows);

    // The records
    int recordCount() const { return int(m_recordRows.size()); }
    int recordRow(int record) const { return m_recordRows[size_t(record)]; }
    const std::vector<int>& recordRows() const { return m_recordRows; }
    int appendRecord(); // a plain row (state 0) and record, outside any log; returns the stored row

    // The row to write an edit of a record into: its latest version when that was made since loading (edited in
    // place), otherwise a new row holding that version's values, its blobs stored as "not changed".
    int beginVersion(int record);
    // Makes row the record's latest version: when it is a new row, the version it replaces gains bit 0
    // (replaced), the new one is state 8 (12 for an inserted record) and the log gains (new, old, 8).
    void commitVersion(int record, int row);
    void discardVersion(int record, int row); // drops a row beginVersion() added
    void reserveVersions(int count); // room for count more versions and their log entries, before a bulk edit
    int beginInsert(); // a row for a new record, every field null
    int commitInsert(int row); // state 4 and (new, 0, 4) in the log; returns the record
    void discardInsert(int row);

    // The current view alone as a clean packet: the records in order, state 0, no CHANGE_LOG.
    DataPacket merged() const;

    quint16 version() const { return m_version; }
    quint16 minorVersion() const { return m_minorVersion; }
    quint32 headerFlags() const { return m_headerFlags; }
    void setHeader(quint16 version, quint16 minorVersion, quint32 flags);

    const QList<PacketField>& fields() const { return m_fields; }
    const QList<PacketParam>& params() const { return m_params; }
    const PacketParam* param(const char* name) const;
    void setFields(QList<PacketField> fields); // also lays out the record store (which must be empty)
    void setParams(QList<PacketParam> params);
    void removeParam(const char* name);

    int codePage() const { return m_codePage; } // from LCID; 1252 without one
    static int codePageOf(const PacketParam* lcid); // the code page an LCID param names
    FieldType fieldType(int column) const { return m_types[size_t(column)]; } // fields()[column].fieldType(), kept
    QString fieldName(int column) const; // decoded with the packet's code page
    int columnOf(const QString& name) const; // -1 when absent; pseudo fields included; case ignored
    int columnOf(QLatin1StringView name) const;

    // Every stored row; with a change log more than the records (see recordRow()).
    RecordStore& records() { return m_records; }
    const RecordStore& records() const { return m_records; }

    // A value of a stored row for display and export: qint64, double, bool, QString, QDate, QTime, QDateTime
    // (Qt::UTC), QString holding the decimal text of a BCD value, or QByteArray for blobs; an invalid QVariant for
    // null.
    QVariant value(int row, int column) const;
    // The text the XML form holds for a non-null value, unescaped: code page bytes for texts, base64 for blobs.
    QByteArray xmlText(int row, int column) const;

    // Descriptors for a new field, in the form other writers of the format give them.
    static PacketField makeField(const QString& name, FieldType type, int size, int codePage);

private:
    quint16 m_version = 1;
    quint16 m_minorVersion = 0;
    quint32 m_headerFlags = 3;
    QList<PacketField> m_fields;
    QList<PacketParam> m_params;
    std::vector<FieldType> m_types;
    int m_codePage = 1252;
    RecordStore m_records;
    std::vector<quint8> m_rowStates; // one per stored row
    std::vector<int> m_recordRows; // the stored row of each record
    int m_loadedRows = 0;

    void appendLog(int newRow, int oldRow, quint32 op); // rows 0-based; -1 for none
};
