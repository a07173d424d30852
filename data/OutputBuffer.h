#pragma once

#include "data/CopyBytes.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

// Collects output in a fixed block and hands it on in whole blocks, to a device or to a byte array;
// the first failed device write is remembered.
class OutputBuffer
{
public:
    explicit OutputBuffer(QIODevice* device)
        : m_device(device)
        , m_block(blockSize)
    {
    }
    explicit OutputBuffer(QByteArray& target)
        : m_target(&target)
        , m_block(blockSize)
    {
    }

    void append(const char* data, qsizetype n)
    {
        if (m_used + size_t(n) <= m_block.size()) {
            copyBytes(m_block.data() + m_used, data, size_t(n));
            m_used += size_t(n);
            return;
        }
        flush();
        if (size_t(n) > m_block.size()) {
            handOn(data, n);
            return;
        }
        std::memcpy(m_block.data() + m_used, data, size_t(n));
        m_used = size_t(n);
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    void append(char c) { append(&c, 1); }
    template<typename T>
    void appendValue(T value)
    {
        append(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    bool flush()
    {
        handOn(m_block.data(), qsizetype(m_used));
        m_used = 0;
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr size_t blockSize = 1 << 20;

    void handOn(const char* data, qsizetype n)
    {
        if (n == 0 || m_failed)
            return;
        if (m_target) {
            // The byte array grows by what is appended only: grow it geometrically here.
            if (m_target->capacity() < m_target->size() + n)
                m_target->reserve(std::max(m_target->capacity() * 2, m_target->size() + n));
            m_target->append(data, n);
        } else if (m_device->write(data, n) != n)
            m_failed = true;
    }

    QIODevice* m_device = nullptr;
    QByteArray* m_target = nullptr;
    std::vector<char> m_block;
    size_t m_used = 0;
    bool m_failed = false;
};
