#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

// Compact row storage of a data packet. Each row is the packet's status bitmap followed by one slot
// per column: fixed values of up to 8 bytes are kept as their raw packet bytes, longer or varying
// values as a 32-bit offset into one shared byte arena (a U32 length, then the bytes). A value equal
// to the same column's value in the previous row shares its arena entry, so a text repeated on
// every record is stored once.
//
// A row read from a file whose values are mostly null is kept packed: the bitmap and the slots of the columns
// that have a value, nothing for the others, so that memory follows what the row's bytes describe. A packed row
// is read in place; before anything changes it, it is unpacked into a full row at the end of the rows.
//
// The bitmap inside a row gives each value as the dataset sees it. A change-log version may store a field as
// "not changed" (it takes the value of the version it replaces): such a row holds the resolved value in its
// slot, and the statuses as the file keeps them live in a second set of bitmaps, made only once a row
// needs one (storedStatus()); the writers use those.
class RecordStore
{
public:
    enum class Status : quint8
    {
        Value = 0,
        Null = 1,
        Blank = 2 // "not changed" / never assigned: read as null
    };

    struct Column
    {
        int size = 0; // bytes of a fixed slot value; 0 for arena values
        int slotOffset = 0; // within the row
        bool arena = false;
        bool pseudo = false; // ADT parent: no value, always Blank
    };

    // columnSizes: for each column the fixed byte size, or -1 for an arena value, or 0 for a pseudo column.
    void setLayout(const QList<int>& columnSizes);
    void clear(); // drops the rows, keeps the layout
    void reserve(qsizetype rows, qsizetype arenaBytes);
    void reserveMoreRows(int count); // room for count more full rows, before many appends

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rowCount; }
    int rowBytes() const { return m_rowBytes; }
    int bitmapBytes() const { return m_bitmapBytes; }
    const Column& column(int c) const { return m_columns[size_t(c)]; }

    Status status(int row, int c) const { return Status((rowData(row)[c >> 2] >> ((c & 3) * 2)) & 3); }
    bool isNull(int row, int c) const { return status(row, c) != Status::Value; }
    const uchar* fixedValue(int row, int c) const { return slot(row, c); }
    QByteArrayView bytes(int row, int c) const; // arena value (empty for a null)
    QByteArrayView arenaBytes(const uchar* slot) const; // the arena value a slot (maybe a saved copy) points to

    int appendRow(); // every column null (pseudo columns blank); returns the row
    int appendCopy(int from); // a new row with the values and statuses of row from
    void removeLastRow();
    void setStatus(int row, int c, Status status); // as seen and as stored

    // Statuses as stored in the file; the same as status() unless set apart by the calls below.
    Status storedStatus(int row, int c) const { return Status((storedBitmap(row)[c >> 2] >> ((c & 3) * 2)) & 3); }
    const uchar* storedBitmap(int row) const
    {
        return m_stored.size() ? reinterpret_cast<const uchar*>(m_stored.data()) + qsizetype(row) * m_bitmapBytes
                               : rowData(row);
    }
    uchar* storedBitmap(int row); // makes the separate bitmaps when there are none yet
    void setStoredStatus(int row, int c, Status status); // leaves the value as seen alone
    // The value as seen becomes fromRow's (status and value; arena entries are shared, not copied); the stored
    // status stays as it was.
    void showValueOf(int row, int c, int fromRow);
    void setFixed(int row, int c, const void* value); // column(c).size bytes; status becomes Value
    void setBytes(int row, int c, QByteArrayView value); // status becomes Value
    void copyValue(int row, int c, const RecordStore& from, int fromRow);

    // Bulk access for the codecs.
    // A row to change: a packed row is unpacked first.
    uchar* rowData(int row)
    {
        if (isPacked(row))
            unpack(row);
        return reinterpret_cast<uchar*>(m_rows.data()) + rowStart(row);
    }
    const uchar* rowData(int row) const { return reinterpret_cast<const uchar*>(m_rows.data()) + rowStart(row); }
    uchar* appendRawRow(); // a row of zero bytes for a reader to fill in
    void finishRow(int row); // the last row, filled in by a reader: packed when most of it is null
    bool isPacked(int row) const { return !m_offsets.empty() && (m_offsets[size_t(row)] & packedBit); }
    void copyFull(int row, uchar* out) const; // rowBytes() bytes: the row with a slot for every column
    // Stores value for column c of row (the arena offset goes into the slot), sharing the previous row's entry
    // when the bytes are equal. False when the arena would pass its 4 GiB limit.
    bool storeBytes(int row, int c, const char* value, quint32 length);
    qsizetype memoryUse() const;
    void squeeze(); // gives back what a reader reserved but did not use

private:
    static constexpr quint64 packedBit = quint64(1) << 63;

    quint32 arenaOffset(int row, int c) const;
    size_t rowStart(int row) const
    {
        return m_offsets.empty() ? size_t(row) * size_t(m_rowBytes) : size_t(m_offsets[size_t(row)] & ~packedBit);
    }
    const uchar* slot(int row, int c) const;
    void unpack(int row); // a packed row becomes a full one (before a change)
    int slotBytes(int c) const
    {
        const Column& column = m_columns[size_t(c)];
        return column.pseudo ? 0 : column.arena ? 4 : column.size;
    }

    std::vector<Column> m_columns;
    int m_rowBytes = 0;
    int m_bitmapBytes = 0;
    int m_rowCount = 0;
    QByteArray m_emptyRow; // every column null: the start of an appended row

    // Rows and values grow without clearing bytes about to be overwritten. A large block is a mapping of its own
    // (on Linux), grown by remapping its pages instead of copying them, and asks for huge pages: faulting tens of
    // megabytes in 4 KiB pages costs more than reading the file (on virtual machines several times more).
    class Buffer
    {
    public:
        Buffer() = default;
        Buffer(Buffer&& other) noexcept;
        Buffer& operator=(Buffer&& other) noexcept;
        Buffer(const Buffer& other);
        Buffer& operator=(const Buffer& other);
        ~Buffer();
        char* data() const { return m_data; }
        size_t size() const { return m_size; }
        size_t capacity() const { return m_capacity; }
        bool reserve(size_t capacity); // false when memory runs out
        bool resize(size_t size); // new bytes are not cleared
        void release();
        void squeeze();

    private:
        char* m_data = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
        bool m_mapped = false; // m_data is a mapping of m_capacity bytes, not a malloc block
    };

    Buffer m_rows;
    Buffer m_arena;
    Buffer m_stored; // bitmaps as stored, m_bitmapBytes a row; empty while they equal the rows' own
    // Arena offsets of recent values, by a hash of the column and the bytes (0: none), for storeBytes() to share.
    static constexpr size_t recentSlots = 4096;
    std::vector<quint32> m_recent;
    // Where each row starts (with packedBit for a packed one); empty while every row is full, one after another.
    std::vector<quint64> m_offsets;
    // The last slot found in a packed row, so that a pass over its columns in order costs one walk.
    mutable int m_cacheRow = -1;
    mutable int m_cacheColumn = 0;
    mutable size_t m_cacheOffset = 0;
};
