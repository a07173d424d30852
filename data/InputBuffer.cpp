/*
 * Serves packet bytes from a window that is either the caller's byte array or an allocated block
 * refilled from a device. ensure() calls refill() only when the window is too short, and refill()
 * repeats readMore(), which slides the kept bytes to the front of the block and reads behind them.
 * A pointer taken earlier from pos() or end() may be stale after such a call.
 */
#include "data/InputBuffer.h"

#include "platform/SystemError.h"

#include <QFileDevice>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr qsizetype chunkSize = 1 << 20;
}

InputBuffer::InputBuffer(QIODevice* device)
    : m_device(device)
{
    // Counted from the device's current position, as offset() is; a sequential device leaves the
    // total at -1.
    if (!device->isSequential())
        m_totalSize = device->size() - device->pos();
}

// The window is the array's own memory, not a copy, so bytes must outlive this object unchanged.
// With m_deviceEnd set, readMore() stops before it would use the null device.
InputBuffer::InputBuffer(const QByteArray& bytes)
    : m_begin(bytes.constData())
    , m_pos(bytes.constData())
    , m_end(bytes.constData() + bytes.size())
    , m_totalSize(bytes.size())
    , m_deviceEnd(true)
{
}

qint64 InputBuffer::remaining() const
{
    if (m_totalSize < 0)
        return std::numeric_limits<qint64>::max() / 4;
    return m_totalSize - offset();
}

bool InputBuffer::atEnd()
{
    return !ensure(1);
}

QString InputBuffer::deviceError() const
{
    if (!m_readError)
        return {};
    if (const auto* file = qobject_cast<const QFileDevice*>(m_device))
        return systemErrorText(*file);
    return m_device->errorString();
}

bool InputBuffer::refill(qsizetype n)
{
    while (m_end - m_pos < n) {
        if (!readMore())
            return false;
    }
    return true;
}

void InputBuffer::Free::operator()(char* p) const
{
    std::free(p);
}

bool InputBuffer::readMore()
{
    if (m_deviceEnd || !m_device)
        return false;
    const char* keepFrom = m_mark ? m_mark : m_pos;
    const qsizetype kept = m_end - keepFrom;
    const qsizetype ahead = m_pos - keepFrom; // marked bytes before pos()
    // Must come before m_begin changes: offset() then gives the same value before and after the
    // move.
    m_base += keepFrom - m_begin;
    if (kept > 0 && keepFrom != m_buffer.get())
        std::memmove(m_buffer.get(), keepFrom, size_t(kept));
    // Room for what is kept plus a chunk; a single value longer than a chunk makes the window grow with it, doubling,
    // but never past what the rest of the input can fill.
    const size_t wanted = size_t(kept + chunkSize);
    if (m_capacity < wanted) {
        size_t grown = std::max(wanted, m_capacity * 2);
        // With 4 MiB kept in a full 4 MiB block and 5.5 MiB of input left from m_base, wanted is 5
        // MiB, doubling gives 8 MiB, and the cap makes it 6.5 MiB.
        if (m_totalSize >= 0)
            grown = std::max(wanted, std::min(grown, size_t(m_totalSize - m_base) + size_t(chunkSize)));
        char* bigger = static_cast<char*>(std::realloc(m_buffer.get(), grown));
        if (!bigger)
            throw std::bad_alloc();
        (void)m_buffer.release();
        // realloc has already disposed of the old block, so the old pointer is released first;
        // reset() would otherwise free it a second time.
        m_buffer.reset(bigger);
        m_capacity = grown;
    }
    m_begin = m_buffer.get();
    m_pos = m_begin + ahead;
    m_end = m_begin + kept;
    if (m_mark)
        m_mark = m_begin;
    const qint64 got = m_device->read(m_buffer.get() + kept, qint64(m_capacity) - kept);
    if (got <= 0) {
        m_readError = got < 0;
        m_deviceEnd = true;
        return false;
    }
    m_end += got;
    return true;
}
