#pragma once

#include <QByteArray>
#include <QIODevice>

// Collects output in chunks and hands them to the device; the first failed write is remembered.
class OutputBuffer
{
public:
    explicit OutputBuffer(QIODevice* device)
        : m_device(device)
    {
        m_chunk.reserve(chunkSize + 4096);
    }
    explicit OutputBuffer(QByteArray& target)
        : m_target(&target)
    {
    }

    void append(const char* data, qsizetype n)
    {
        QByteArray& out = m_target ? *m_target : m_chunk;
        out.append(data, n);
        if (!m_target && m_chunk.size() >= chunkSize)
            flush();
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
        if (m_target || m_failed)
            return !m_failed;
        if (!m_chunk.isEmpty() && m_device->write(m_chunk) != m_chunk.size())
            m_failed = true;
        m_chunk.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr qsizetype chunkSize = 1 << 20;
    QIODevice* m_device = nullptr;
    QByteArray* m_target = nullptr;
    QByteArray m_chunk;
    bool m_failed = false;
};
