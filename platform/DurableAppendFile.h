#pragma once

#include <QByteArray>
#include <QString>

// A file that only grows, each append on the disk before append() returns (fdatasync; FlushFileBuffers on
// Windows), so that what was appended survives a crash or a power cut. A failed write or sync leaves the reason,
// in Portuguese where the system gives one, in errorString(). Not copyable; closed by the destructor.
class DurableAppendFile
{
public:
    DurableAppendFile() = default;
    ~DurableAppendFile();
    DurableAppendFile(const DurableAppendFile&) = delete;
    DurableAppendFile& operator=(const DurableAppendFile&) = delete;

    // Opens fileName for appending, creating it (and its folder entry, synced) when it does not exist.
    [[nodiscard]] bool open(const QString& fileName);
    // Writes bytes at the end and waits until they are on the disk.
    [[nodiscard]] bool append(const QByteArray& bytes);
    void close();
    bool isOpen() const;
    QString errorString() const { return m_errorString; }

private:
    bool fail(const QString& step, int errorNumber);

    QString m_fileName;
    QString m_errorString;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
