#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

// A forward-only window on the packet bytes, refilled from a device in chunks so that a large file
// never sits in memory whole. ensure(n) makes n bytes readable at pos().
class InputBuffer
{
public:
    explicit InputBuffer(QIODevice* device);
    explicit InputBuffer(const QByteArray& bytes);

    bool ensure(qsizetype n) { return m_end - m_pos >= n || refill(n); }
    const char* pos() const { return m_pos; }
    const char* end() const { return m_end; }
    void advance(qsizetype n) { m_pos += n; }
    void setPos(const char* p) { m_pos = p; }
    qint64 offset() const { return m_base + (m_pos - m_begin); }
    qint64 totalSize() const { return m_totalSize; } // -1 when the device cannot tell
    qint64 remaining() const; // bytes left in the input, or a large bound when unknown
    bool atEnd();
    QString deviceError() const; // empty unless reading the device failed
    // Makes more bytes readable after end() while keeping those from pos() (from the mark, when one is set); false
    // at the end of the input.
    bool readMore();
    // Keeps the bytes from pos() on readable, in one piece, until the mark is set again or dropped: for a reader that
    // hands on a stretch of the input as it stands. mark() follows the bytes when the window moves.
    void setMark() { m_mark = m_pos; }
    void dropMark() { m_mark = nullptr; }
    const char* mark() const { return m_mark; }

private:
    bool refill(qsizetype n);

    QIODevice* m_device = nullptr;
    // Grown by realloc, which moves a large block by remapping its pages: a window that must hold one huge tag
    // costs about its own size, not twice, and no time clearing bytes about to be read over.
    struct Free
    {
        void operator()(char* p) const;
    };
    std::unique_ptr<char, Free> m_buffer;
    size_t m_capacity = 0;
    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_mark = nullptr;
    qint64 m_base = 0;
    qint64 m_totalSize = -1;
    bool m_deviceEnd = false;
    bool m_readError = false;
};
