#include "data/InputBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr qsizetype chunkSize = 1 << 20;
}

InputBuffer::InputBuffer(QIODevice* device)
    : m_device(device)
{
    if (!device->isSequential())
        m_totalSize = device->size() - device->pos();
}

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
    return m_readError ? m_device->errorString() : QString();
}

bool InputBuffer::refill(qsizetype n)
{
    while (m_end - m_pos < n) {
        if (!readMore())
            return false;
    }
    return true;
}

bool InputBuffer::readMore()
{
    if (m_deviceEnd || !m_device)
        return false;
    const qsizetype kept = m_end - m_pos;
    const qsizetype keptOffset = m_pos - m_begin;
    m_base += keptOffset;
    // Grow to hold what is kept plus a chunk; a single value longer than a chunk makes the window grow with it.
    const size_t wanted = size_t(kept + chunkSize);
    if (m_buffer.size() < wanted) {
        std::vector<char> bigger(std::max(wanted, m_buffer.size() * 2));
        if (kept > 0)
            std::memcpy(bigger.data(), m_pos, size_t(kept));
        m_buffer.swap(bigger);
    } else if (kept > 0 && m_pos != m_buffer.data()) {
        std::memmove(m_buffer.data(), m_pos, size_t(kept));
    }
    m_begin = m_buffer.data();
    m_pos = m_begin;
    m_end = m_begin + kept;
    const qint64 got = m_device->read(m_buffer.data() + kept, qint64(m_buffer.size()) - kept);
    if (got <= 0) {
        m_readError = got < 0;
        m_deviceEnd = true;
        return false;
    }
    m_end += got;
    return true;
}
