/*
 * Keeps records in memory as rows of bytes: a bitmap with two status bits per column, then the
 * column slots. Values of variable length lie in an arena as length and bytes, and their slot
 * holds the offset, so rows can share an entry. Rows are appended at full width; finishRow may
 * pack one by dropping the slots without a value, after which m_offsets gives the start of each
 * row. Changing a packed row first unpacks it to the end of the buffer. m_stored, once needed,
 * holds a second bitmap per row, for a stored status that differs from the shown one.
 */
#include "data/RecordStore.h"

#include "platform/DataSetError.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
// Slots hold 32-bit arena offsets, so the arena must end below that range.
constexpr quint32 arenaLimit = std::numeric_limits<quint32>::max() - 16;

#ifdef Q_OS_LINUX
// On Linux a buffer of 4 MiB or more is mapped in multiples of 2 MiB; smaller ones come from
// realloc.
constexpr size_t mappedFrom = size_t(4) << 20;
constexpr size_t hugePage = size_t(2) << 20;

size_t roundToHugePages(size_t bytes)
{
    // Works because hugePage is a power of two: 5 MiB becomes 6 MiB.
    return (bytes + hugePage - 1) & ~(hugePage - 1);
}
#endif
} // namespace

// A negative size means an arena column with a four-byte offset slot, zero a pseudo column without
// a slot, and a positive size a fixed slot of that many bytes. Sizes 4, -1, 0 give one bitmap
// byte, slots at 1 and 5, and a row of 9 bytes. Existing rows are dropped, since their bytes
// follow the old layout.
void RecordStore::setLayout(const QList<int>& columnSizes)
{
    m_columns.clear();
    m_bitmapBytes = int((columnSizes.size() * 2 + 7) / 8);
    int offset = m_bitmapBytes;
    for (int size : columnSizes) {
        Column column;
        column.slotOffset = offset;
        if (size < 0) {
            column.arena = true;
            offset += 4;
        } else if (size == 0) {
            column.pseudo = true;
        } else {
            column.size = size;
            offset += size;
        }
        m_columns.push_back(column);
    }
    m_rowBytes = offset;
    // Status bits of 0 mean that a value is present, so a zeroed row would claim values
    // everywhere. This template marks each column Null or, for a pseudo column, Blank.
    m_emptyRow = QByteArray(m_rowBytes, '\0');
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const int status = int(m_columns[size_t(c)].pseudo ? Status::Blank : Status::Null);
        // Four columns share a byte: column 5 is in byte 1, at bits 2 and 3.
        m_emptyRow[c >> 2] = char(uchar(m_emptyRow[c >> 2]) | (status << ((c & 3) * 2)));
    }
    clear();
}

void RecordStore::clear()
{
    m_rowCount = 0;
    m_rows.release();
    m_arena.release();
    m_stored.release();
    m_offsets.clear();
    // Its entries are offsets into the arena just released, and would point at unrelated bytes
    // later.
    m_recent.clear();
    m_cacheRow = -1;
    // Offset 0 is an empty value, so a slot that was never filled reads as empty bytes.
    if (m_arena.resize(4))
        std::memset(m_arena.data(), 0, 4);
}

// Only a hint: a failed reservation is ignored here, as appending grows the buffers when it needs
// to.
void RecordStore::reserve(qsizetype rows, qsizetype arenaBytes)
{
    (void)m_rows.reserve(size_t(rows) * size_t(m_rowBytes));
    (void)m_arena.reserve(size_t(std::min<qsizetype>(arenaBytes, arenaLimit)) + 4);
}

// Unlike reserve(), this throws when memory is short. It adds capacity for count more full rows
// and leaves the row count alone; the stored bitmaps and the offsets are included only when in
// use.
void RecordStore::reserveMoreRows(int count)
{
    if (count <= 0)
        return;
    if (!m_rows.reserve(m_rows.size() + size_t(count) * size_t(m_rowBytes))
        || (m_stored.size() && !m_stored.reserve(m_stored.size() + size_t(count) * size_t(m_bitmapBytes))))
        throw std::bad_alloc();
    if (!m_offsets.empty())
        m_offsets.reserve(m_offsets.size() + size_t(count));
}

quint32 RecordStore::arenaOffset(int row, int c) const
{
    quint32 offset;
    // Slots follow each other without padding, so the offset may be unaligned and is copied out.
    std::memcpy(&offset, slot(row, c), 4);
    return offset;
}

// A full row has its slots at fixed places. In a packed row the place depends on which earlier
// columns have values, so they are counted; the cache remembers the last place found, and reading
// columns in ascending order does not start over each time.
const uchar* RecordStore::slot(int row, int c) const
{
    const uchar* data = rowData(row);
    if (!isPacked(row))
        return data + m_columns[size_t(c)].slotOffset;
    if (status(row, c) != Status::Value) {
        // The packed row has no slot for this column, so zeros stand in for it.
        static const uchar none[16] = {};
        return none;
    }
    // The slots of a packed row follow its bitmap, one for each column with a value, in column order.
    int from = 0;
    size_t offset = size_t(m_bitmapBytes);
    // The count only runs forward, so the cached place helps when it is at or before the wanted
    // column.
    if (m_cacheRow == row && m_cacheColumn <= c) {
        from = m_cacheColumn;
        offset = m_cacheOffset;
    }
    for (int j = from; j < c; ++j) {
        if (((data[j >> 2] >> ((j & 3) * 2)) & 3) == 0)
            offset += size_t(slotBytes(j));
    }
    m_cacheRow = row;
    m_cacheColumn = c;
    m_cacheOffset = offset;
    return data + offset;
}

// Writes the row at full width to out, which must hold m_rowBytes. Slots that packing dropped come
// out as zeros. With sizes 4 and 8 and the first column null, the second value is read at offset 1
// and written at offset 5.
void RecordStore::copyFull(int row, uchar* out) const
{
    const uchar* data = rowData(row);
    if (!isPacked(row)) {
        std::memcpy(out, data, size_t(m_rowBytes));
        return;
    }
    std::memset(out, 0, size_t(m_rowBytes));
    std::memcpy(out, data, size_t(m_bitmapBytes));
    size_t offset = size_t(m_bitmapBytes);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (((data[c >> 2] >> ((c & 3) * 2)) & 3) != 0 || m_columns[size_t(c)].pseudo)
            continue;
        const int bytes = slotBytes(c);
        std::memcpy(out + m_columns[size_t(c)].slotOffset, data + offset, size_t(bytes));
        offset += size_t(bytes);
    }
}

void RecordStore::unpack(int row)
{
    // Built apart from m_rows, because growing that buffer may move the bytes being read. The row
    // cannot widen in place, since another may follow directly.
    std::vector<uchar> full(static_cast<size_t>(m_rowBytes));
    copyFull(row, full.data());
    const size_t end = m_rows.size();
    const size_t needed = end + size_t(m_rowBytes);
    if (needed > m_rows.capacity() && !m_rows.reserve(std::max(needed, m_rows.capacity() + m_rows.capacity() / 2)))
        throw std::bad_alloc();
    (void)m_rows.resize(needed);
    std::memcpy(m_rows.data() + end, full.data(), size_t(m_rowBytes));
    // The bare offset also clears packedBit, so the row counts as full again.
    m_offsets[size_t(row)] = end; // the packed bytes stay behind, unused
    m_cacheRow = -1;
}

// Call it on a row that is still full, once its values are set, as a later change unpacks it
// again. A row of 200 bytes that needs 80 is packed; one of 60 that needs 30 halves too, but saves
// less than 32 bytes and stays full.
void RecordStore::finishRow(int row)
{
    // Packed only when that at least halves the row: full rows cost nothing to find their slots in.
    const uchar* data = static_cast<const RecordStore&>(*this).rowData(row);
    size_t packed = size_t(m_bitmapBytes);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (((data[c >> 2] >> ((c & 3) * 2)) & 3) == 0)
            packed += size_t(slotBytes(c));
    }
    // A packed row costs a start offset (8 bytes) besides.
    if (packed * 2 > size_t(m_rowBytes) || size_t(m_rowBytes) - packed < 32)
        return;
    if (m_offsets.empty()) {
        // Until the first row is packed, a start is just row number times row size. From now on
        // lengths differ, so the starts of all rows are written down.
        m_offsets.resize(size_t(m_rowCount));
        for (int r = 0; r < m_rowCount; ++r)
            m_offsets[size_t(r)] = quint64(r) * quint64(m_rowBytes);
    }
    const size_t start = rowStart(row);
    uchar* bytes = reinterpret_cast<uchar*>(m_rows.data()) + start;
    size_t offset = size_t(m_bitmapBytes);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (((bytes[c >> 2] >> ((c & 3) * 2)) & 3) != 0 || m_columns[size_t(c)].pseudo)
            continue;
        const int size = slotBytes(c);
        // Source and target can overlap, hence memmove. Going in column order, a slot moves to the
        // same or a lower place, so it cannot overwrite one that has yet to move.
        std::memmove(bytes + offset, bytes + m_columns[size_t(c)].slotOffset, size_t(size));
        offset += size_t(size);
    }
    // Only the row at the end of the buffer can give its tail back; elsewhere the gap stays.
    if (start + size_t(m_rowBytes) == m_rows.size())
        (void)m_rows.resize(start + offset);
    m_offsets[size_t(row)] = quint64(start) | packedBit;
    m_cacheRow = -1;
}

// The view points into the arena and holds until that buffer moves or is released, which storing
// another value can cause. A null and an empty value both give an empty view, so status() must
// tell them apart.
QByteArrayView RecordStore::bytes(int row, int c) const
{
    if (status(row, c) != Status::Value || !m_columns[size_t(c)].arena)
        return {};
    const quint32 offset = arenaOffset(row, c);
    quint32 length;
    std::memcpy(&length, m_arena.data() + offset, 4);
    return QByteArrayView(m_arena.data() + offset + 4, length);
}

// Takes the slot itself and does not look at the status. A zeroed slot leads to offset 0 and so to
// an empty value.
QByteArrayView RecordStore::arenaBytes(const uchar* slot) const
{
    quint32 offset;
    std::memcpy(&offset, slot, 4);
    quint32 length;
    std::memcpy(&length, m_arena.data() + offset, 4);
    return QByteArrayView(m_arena.data() + offset + 4, length);
}

// Adds a full row of zeros, which by its status bits has a value in each column, so the caller
// must fill in the bitmap. The returned pointer holds until m_rows grows again. Doubling the
// capacity keeps the cost of many appends proportional to their number.
uchar* RecordStore::appendRawRow()
{
    const size_t end = m_rows.size();
    const size_t needed = end + size_t(m_rowBytes);
    if (needed > m_rows.capacity() && !m_rows.reserve(std::max(needed, m_rows.capacity() * 2)))
        throw std::bad_alloc();
    (void)m_rows.resize(needed);
    if (!m_offsets.empty())
        m_offsets.push_back(end);
    if (m_stored.size()) {
        const size_t storedEnd = m_stored.size();
        if (storedEnd + size_t(m_bitmapBytes) > m_stored.capacity()
            && !m_stored.reserve(std::max(storedEnd + size_t(m_bitmapBytes), m_stored.capacity() * 2)))
            throw std::bad_alloc();
        (void)m_stored.resize(storedEnd + size_t(m_bitmapBytes));
        std::memset(m_stored.data() + storedEnd, 0, size_t(m_bitmapBytes));
    }
    ++m_rowCount;
    uchar* row = reinterpret_cast<uchar*>(m_rows.data()) + end;
    if (m_rowBytes > 0)
        std::memset(row, 0, size_t(m_rowBytes));
    return row;
}

int RecordStore::appendRow()
{
    uchar* row = appendRawRow();
    if (m_rowBytes > 0)
        std::memcpy(row, m_emptyRow.constData(), size_t(m_rowBytes));
    // A new row starts with its stored status equal to the shown one.
    if (m_stored.size() && m_bitmapBytes > 0)
        std::memcpy(storedBitmap(m_rowCount - 1), row, size_t(m_bitmapBytes));
    return m_rowCount - 1;
}

// The source is named by its index and read after the append, because growing may move it. The
// copy is full even when the source is packed.
int RecordStore::appendCopy(int from)
{
    uchar* data = appendRawRow();
    const int row = m_rowCount - 1;
    if (m_rowBytes > 0)
        copyFull(from, data); // arena offsets share the entries
    if (m_stored.size() && m_bitmapBytes > 0)
        std::memcpy(storedBitmap(row), rowData(row), size_t(m_bitmapBytes));
    return row;
}

void RecordStore::removeLastRow()
{
    if (m_rowCount == 0)
        return;
    --m_rowCount;
    if (m_offsets.empty()) {
        (void)m_rows.resize(m_rows.size() - size_t(m_rowBytes));
    } else {
        const size_t start = size_t(m_offsets.back() & ~packedBit);
        // The bytes are given back only for a full row at the very end of the buffer. A packed
        // row, or one that lies elsewhere, leaves them unused.
        if (!(m_offsets.back() & packedBit) && start + size_t(m_rowBytes) == m_rows.size())
            (void)m_rows.resize(start);
        m_offsets.pop_back();
        m_cacheRow = -1;
    }
    if (m_stored.size())
        (void)m_stored.resize(m_stored.size() - size_t(m_bitmapBytes));
}

// Changes the shown and the stored status together; setStoredStatus changes the stored one alone.
void RecordStore::setStatus(int row, int c, Status status)
{
    const int shift = (c & 3) * 2;
    uchar& byte = rowData(row)[c >> 2];
    byte = uchar((byte & ~(3 << shift)) | (int(status) << shift));
    if (m_stored.size()) {
        uchar& stored = storedBitmap(row)[c >> 2];
        stored = uchar((stored & ~(3 << shift)) | (int(status) << shift));
    }
}

// The stored bitmaps are created at the first call, from the shown ones, which were equal to them
// until then. A store that never needs the difference does not pay for it.
uchar* RecordStore::storedBitmap(int row)
{
    if (!m_stored.size() && m_bitmapBytes > 0 && m_rowCount > 0) {
        const size_t bytes = size_t(m_rowCount) * size_t(m_bitmapBytes);
        if (!m_stored.resize(bytes))
            throw std::bad_alloc();
        // Read through a const reference, because the non-const rowData() would unpack each packed
        // row.
        const RecordStore& self = *this;
        for (int r = 0; r < m_rowCount; ++r)
            std::memcpy(m_stored.data() + size_t(r) * size_t(m_bitmapBytes), self.rowData(r), size_t(m_bitmapBytes));
    }
    return reinterpret_cast<uchar*>(m_stored.data()) + qsizetype(row) * m_bitmapBytes;
}

void RecordStore::setStoredStatus(int row, int c, Status status)
{
    const int shift = (c & 3) * 2;
    uchar& stored = storedBitmap(row)[c >> 2];
    stored = uchar((stored & ~(3 << shift)) | (int(status) << shift));
}

// Makes row display the value and status of fromRow in one column while its stored status stays.
// For an arena column only the offset is copied, so both rows share the entry.
void RecordStore::showValueOf(int row, int c, int fromRow)
{
    (void)storedBitmap(row); // keeps the stored status
    const Column& column = m_columns[size_t(c)];
    const Status s = status(fromRow, c);
    // Copied out before rowData(row), as unpacking may move the buffer that slot() points into.
    uchar value[16] = {};
    if (s == Status::Value && !column.pseudo)
        std::memcpy(value, slot(fromRow, c), size_t(slotBytes(c)));
    uchar* data = rowData(row); // unpacked first when packed
    const int shift = (c & 3) * 2;
    data[c >> 2] = uchar((data[c >> 2] & ~(3 << shift)) | (int(s) << shift));
    if (s == Status::Value && !column.pseudo)
        std::memcpy(data + column.slotOffset, value, size_t(slotBytes(c)));
}

// value must point to as many bytes as the column's size. Going through rowData() unpacks the row
// first, so the slot exists.
void RecordStore::setFixed(int row, int c, const void* value)
{
    const Column& column = m_columns[size_t(c)];
    std::memcpy(rowData(row) + column.slotOffset, value, size_t(column.size));
    setStatus(row, c, Status::Value);
}

void RecordStore::setBytes(int row, int c, QByteArrayView value)
{
    // An equal value is left alone, so a packed row stays packed.
    if (status(row, c) == Status::Value && bytes(row, c) == value)
        return;
    if (!storeBytes(row, c, value.data(), quint32(value.size())))
        throw DataSetError(QStringLiteral("Memória insuficiente: os valores do conjunto de dados passam de 4 GiB."));
    setStatus(row, c, Status::Value);
}

// Tries the recent-values table, then the previous row, and appends to the arena last. It sets
// only the slot; the caller sets the status. False means that the arena would pass its limit or
// memory ran out, and the slot is then unchanged.
bool RecordStore::storeBytes(int row, int c, const char* value, quint32 length)
{
    const auto point = [&](quint32 offset) {
        std::memcpy(rowData(row) + m_columns[size_t(c)].slotOffset, &offset, 4);
        return true;
    };
    if (length == 0)
        return point(0); // offset 0 is the empty value
    // A value met before in this column (a header text on every record, a product's description, a lot's name)
    // shares that entry when the recent-values table still points to it: memory of a large packet follows its
    // distinct values, and each megabyte not touched saves more time than the lookups cost. Entries never change
    // once written.
    if (m_recent.empty())
        m_recent.assign(recentSlots, 0);
    // The key mixes the length, the column and at most three words of the value, so its cost does
    // not grow with the length. For 20 bytes these are bytes 0-7, 12-19 and 6-13. Values that
    // differ elsewhere meet in the same slot, and holds() tells them apart.
    quint64 key = quint64(length) * 0x9E3779B97F4A7C15ULL + quint64(c);
    {
        quint64 word = 0;
        std::memcpy(&word, value, std::min<size_t>(length, 8));
        key = (key ^ word) * 0xFF51AFD7ED558CCDULL;
        if (length > 8) {
            std::memcpy(&word, value + length - 8, 8);
            key = (key ^ word) * 0xC4CEB9FE1A85EC53ULL;
            std::memcpy(&word, value + length / 2 - 4, 8);
            key = (key ^ word) * 0xFF51AFD7ED558CCDULL;
        }
    }
    // The top 12 bits pick the slot. This is a reference, so assigning recent below replaces the
    // table's entry.
    quint32& recent = m_recent[size_t(key >> 52) & (recentSlots - 1)];
    const auto holds = [&](quint32 offset) {
        quint32 stored;
        std::memcpy(&stored, m_arena.data() + offset, 4);
        return stored == length && std::memcmp(m_arena.data() + offset + 4, value, length) == 0;
    };
    // Zero marks an unused slot; no other value can have that offset, as it belongs to the empty
    // one.
    if (recent != 0 && holds(recent))
        return point(recent);
    // The table lost it to another value: the previous record's copy still serves a value repeated on every record.
    if (row > 0 && status(row - 1, c) == Status::Value) {
        const quint32 previous = arenaOffset(row - 1, c);
        if (holds(previous)) {
            recent = previous;
            return point(previous);
        }
    }
    const size_t offset = m_arena.size();
    // Tested before growing, so that the new offset and the end of the entry fit in 32 bits.
    if (offset + 4 + length > arenaLimit)
        return false;
    if (m_arena.capacity() < offset + 4 + length
        && !m_arena.reserve(std::max(m_arena.capacity() * 2, offset + 4 + length)))
        return false;
    (void)m_arena.resize(offset + 4 + length);
    // "abc" takes seven bytes, so the next entry may start unaligned; lengths are therefore read
    // with memcpy.
    std::memcpy(m_arena.data() + offset, &length, 4);
    std::memcpy(m_arena.data() + offset + 4, value, length);
    recent = quint32(offset);
    return point(recent);
}

// Both stores must have the same kind of column at c. Arena values are stored anew, because an
// offset of from means nothing in this arena.
void RecordStore::copyValue(int row, int c, const RecordStore& from, int fromRow)
{
    const Status s = from.status(fromRow, c);
    if (s != Status::Value) {
        setStatus(row, c, s);
        return;
    }
    if (m_columns[size_t(c)].arena) {
        const QByteArrayView value = from.bytes(fromRow, c);
        if (!storeBytes(row, c, value.data(), quint32(value.size())))
            throw DataSetError(
                QStringLiteral("Memória insuficiente: os valores do conjunto de dados passam de 4 GiB."));
        setStatus(row, c, Status::Value);
    } else if (!m_columns[size_t(c)].pseudo) {
        setFixed(row, c, from.fixedValue(fromRow, c));
    }
}

// Counts capacity, including spare room, but not the recent-values table.
qsizetype RecordStore::memoryUse() const
{
    return qsizetype(m_rows.capacity() + m_arena.capacity() + m_stored.capacity()
                     + m_offsets.capacity() * sizeof(quint64));
}

// Gives back spare capacity at the end of the buffers; gaps that unpacking left between rows
// remain.
void RecordStore::squeeze()
{
    m_arena.squeeze();
    m_rows.squeeze();
    m_stored.squeeze();
    m_offsets.shrink_to_fit();
}

// The source is left empty, so its destructor does not free the memory that moved here.
RecordStore::Buffer::Buffer(Buffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

RecordStore::Buffer& RecordStore::Buffer::operator=(Buffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

RecordStore::Buffer::Buffer(const Buffer& other)
{
    if (other.m_size > 0 && reserve(other.m_size)) {
        std::memcpy(m_data, other.m_data, other.m_size);
        m_size = other.m_size;
    }
}

RecordStore::Buffer& RecordStore::Buffer::operator=(const Buffer& other)
{
    if (this != &other) {
        // The copy is made first and then moved in, which releases the old memory.
        Buffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RecordStore::Buffer::~Buffer()
{
    release();
}

// Keeps the contents and never shrinks. On failure it returns false with the old block and
// capacity untouched.
bool RecordStore::Buffer::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return true;
#ifdef Q_OS_LINUX
    if (capacity >= mappedFrom) {
        // m_capacity takes this rounded size, which the later mremap and munmap calls need as the
        // length of the mapping.
        const size_t bytes = roundToHugePages(capacity);
        void* grown = MAP_FAILED;
        if (m_mapped) {
            grown = ::mremap(m_data, m_capacity, bytes, MREMAP_MAYMOVE); // keeps the huge-page advice
        } else {
            grown = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown != MAP_FAILED) {
                (void)::madvise(grown, bytes, MADV_HUGEPAGE);
                // Crossing the threshold moves the contents from the heap to the mapping; the old
                // block is freed only afterwards.
                if (m_size > 0)
                    std::memcpy(grown, m_data, m_size);
                std::free(m_data);
            }
        }
        if (grown == MAP_FAILED)
            return false;
        m_data = static_cast<char*>(grown);
        m_capacity = bytes;
        m_mapped = true;
        return true;
    }
#endif
    // realloc leaves the old block valid when it fails, so m_data is replaced only after the
    // check.
    char* grown = static_cast<char*>(std::realloc(m_data, capacity));
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = capacity;
    return true;
}

// Bytes gained are not initialised, so the caller must fill them. Shrinking keeps the capacity.
bool RecordStore::Buffer::resize(size_t size)
{
    if (size > m_capacity && !reserve(size))
        return false;
    m_size = size;
    return true;
}

// Memory must go back the way it came, munmap for a mapping and free for a heap block, which
// m_mapped records.
void RecordStore::Buffer::release()
{
#ifdef Q_OS_LINUX
    if (m_mapped)
        (void)::munmap(m_data, m_capacity);
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

void RecordStore::Buffer::squeeze()
{
    if (m_size == 0) {
        release();
        return;
    }
#ifdef Q_OS_LINUX
    if (m_mapped) {
        const size_t bytes = roundToHugePages(m_size);
        if (bytes < m_capacity) {
            // Without MREMAP_MAYMOVE the mapping shrinks in place, so m_data stays valid.
            void* smaller = ::mremap(m_data, m_capacity, bytes, 0);
            if (smaller != MAP_FAILED)
                m_capacity = bytes;
        }
        return;
    }
#endif
    // Reallocates only when the spare room is worth it: 100000 bytes in use need a capacity above
    // 129096.
    if (m_data && m_capacity > m_size + m_size / 4 + 4096) {
        if (char* smaller = static_cast<char*>(std::realloc(m_data, m_size))) {
            m_data = smaller;
            m_capacity = m_size;
        }
    }
}
