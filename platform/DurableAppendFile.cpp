/*
 * Two implementations of the same class, one on Windows handles and one on POSIX descriptors. In
 * both, open() first closes what was open, append() loops until the system has taken every byte
 * and then forces them to the disk, and close() puts the member back to its "not open" value.
 * append() does not test for that value, so it needs a successful open() before it. Failures all
 * go through fail(), which builds the message.
 */
#include "platform/DurableAppendFile.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

DurableAppendFile::~DurableAppendFile()
{
    close();
}

// Returns false in every case, so that a caller can record the error and leave in one statement.
bool DurableAppendFile::fail(const QString& step, int errorNumber)
{
    // The three texts are filled in together, so a "%2" inside a file name is not taken for a
    // place to fill.
    m_errorString = QStringLiteral("Arquivo \"%1\": %2: %3.")
                        .arg(QDir::toNativeSeparators(m_fileName), step, systemErrorText(errorNumber));
    return false;
}

#ifdef Q_OS_WIN

namespace {
// Brings Windows error codes to errno values, so fail() deals with one kind of number; a code not
// listed becomes a general I/O error.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}
} // namespace

bool DurableAppendFile::open(const QString& fileName)
{
    close();
    m_fileName = fileName;
    // Append access alone makes each write land at the end. Others may read the file meanwhile,
    // but not open it for writing.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), FILE_APPEND_DATA, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure is INVALID_HANDLE_VALUE, not null; leaving before the assignment keeps m_handle null
    // and isOpen() false.
    if (handle == INVALID_HANDLE_VALUE)
        return fail(QStringLiteral("não pode ser aberto"), errnoOf(GetLastError()));
    m_handle = handle;
    return true;
}

bool DurableAppendFile::append(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        // The count is a 32-bit number, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        if (!WriteFile(static_cast<HANDLE>(m_handle), data, DWORD(std::min<qint64>(left, 1 << 30)), &written, nullptr))
            return fail(QStringLiteral("falha ao gravar"), errnoOf(GetLastError()));
        data += written;
        left -= written;
    }
    if (!FlushFileBuffers(static_cast<HANDLE>(m_handle)))
        return fail(QStringLiteral("falha ao descarregar no disco"), errnoOf(GetLastError()));
    return true;
}

void DurableAppendFile::close()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    // With the member reset, a second close(), such as the destructor's, does nothing.
    m_handle = nullptr;
}

bool DurableAppendFile::isOpen() const
{
    return m_handle != nullptr;
}

#else

bool DurableAppendFile::open(const QString& fileName)
{
    close();
    m_fileName = fileName;
    const QByteArray name = QFile::encodeName(fileName);
    // Has to be asked before the open, which creates the file and would make the answer always
    // true.
    const bool existed = QFileInfo::exists(fileName);
    m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return fail(QStringLiteral("não pode ser aberto"), errno);
    if (!existed) {
        // The new file's name must last as its contents do.
        const int folder = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            (void)::close(folder);
        }
    }
    return true;
}

bool DurableAppendFile::append(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // The length before the first write, kept as the point to cut back to if a later write fails.
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            // Interrupted by a signal before anything was written: the same bytes are tried again.
            if (errno == EINTR)
                continue;
            // Saved first, because ftruncate may overwrite errno and the message would then give
            // the wrong reason.
            const int error = errno;
            // A part written (a disk that filled up on the way) is cut off: what follows starts where a reader
            // expects the next piece.
            if (end >= 0)
                (void)::ftruncate(m_fd, end);
            return fail(QStringLiteral("falha ao gravar"), error);
        }
        // write() may take fewer bytes than asked; the loop goes on from the first one not taken.
        data += written;
        left -= written;
    }
#ifdef Q_OS_MACOS
    if (::fsync(m_fd) != 0)
#else
    if (::fdatasync(m_fd) != 0)
#endif
        return fail(QStringLiteral("falha ao descarregar no disco"), errno);
    return true;
}

void DurableAppendFile::close()
{
    if (m_fd >= 0)
        (void)::close(m_fd);
    m_fd = -1;
}

bool DurableAppendFile::isOpen() const
{
    return m_fd >= 0;
}

#endif
