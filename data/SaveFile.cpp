#include "data/SaveFile.h"

#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr qint64 writeBackStep = qint64(8) << 20;

QString texto(const char* text)
{
    return QCoreApplication::translate("SaveFile", text);
}

#ifdef Q_OS_WIN
int openNew(const QString& name)
{
    return _wopen(reinterpret_cast<const wchar_t*>(name.utf16()),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
qint64 writeSome(int fd, const char* data, qint64 size)
{
    return _write(fd, data, unsigned(std::min<qint64>(size, 1 << 30)));
}
int syncFile(int fd)
{
    return _commit(fd);
}
void startWriteBack(int, qint64, qint64) { }
int closeFile(int fd)
{
    return _close(fd);
}
int removeFile(const QString& name)
{
    return _wunlink(reinterpret_cast<const wchar_t*>(name.utf16()));
}
// The system keeps its reason in GetLastError(); the usual ones become their errno.
int renameOver(const QString& from, const QString& to)
{
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    default:
        errno = EACCES;
    }
    return -1;
}
void syncFolder(const QString&) { }
#else
int openNew(const QString& name)
{
    return ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
qint64 writeSome(int fd, const char* data, qint64 size)
{
    return ::write(fd, data, size_t(size));
}
int syncFile(int fd)
{
    return ::fsync(fd);
}
// Starts writing the range to the disk without waiting, so that the disk works while the rest is prepared and the
// final sync waits only for the tail. Durability still rests on that sync, which also reports any failure.
void startWriteBack([[maybe_unused]] int fd, [[maybe_unused]] qint64 from, [[maybe_unused]] qint64 bytes)
{
#ifdef Q_OS_LINUX
    (void)::sync_file_range(fd, from, bytes, SYNC_FILE_RANGE_WRITE);
#endif
}
int closeFile(int fd)
{
    return ::close(fd);
}
int removeFile(const QString& name)
{
    return ::unlink(QFile::encodeName(name).constData());
}
int renameOver(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}
// Makes the rename itself last across a power cut. The file is already complete and in place, so a
// folder that cannot be synced is no failure of the save.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    (void)::close(fd);
}
#endif

} // namespace

SaveFile::SaveFile(const QString& fileName, QObject* parent)
    : QIODevice(parent)
    , m_fileName(fileName)
{
    // The file a link points to is replaced, not the link.
    QFileInfo info(fileName);
    for (int depth = 0; depth < 32 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (!info.isSymLink())
        m_fileName = info.filePath();
}

SaveFile::~SaveFile()
{
    cancel();
}

bool SaveFile::fail(const QString& step, int errorNumber)
{
    cancel();
    setErrorString(texto("%1 (%2)").arg(step, systemErrorText(errorNumber)));
    return false;
}

bool SaveFile::create()
{
    const QFileInfo target(m_fileName);
    if (target.isDir())
        return fail(texto("não foi possível gravar o arquivo"), EISDIR);
    if (target.exists() && !target.isWritable())
        return fail(texto("não foi possível gravar o arquivo"), EACCES);

    const QString folder = target.absolutePath();
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_tempName = QDir(folder).filePath(QStringLiteral(".%1.%2.tmp")
                                               .arg(target.fileName())
                                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        m_fd = openNew(m_tempName);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_tempName.clear();
        return fail(texto("não foi possível criar o arquivo"), error);
    }
#ifndef Q_OS_WIN
    // A replaced file keeps its permissions; a new one gets the usual ones of the user (umask).
    struct stat existing;
    if (::stat(QFile::encodeName(m_fileName).constData(), &existing) == 0)
        (void)::fchmod(m_fd, existing.st_mode & 07777);
#endif
    m_writeFailed = false;
    m_written = 0;
    m_flushed = 0;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

qint64 SaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_writeFailed)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = writeSome(m_fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A short write with no error means the disk is full.
            const int error = n < 0 ? errno : ENOSPC;
            m_writeFailed = true;
            setErrorString(systemErrorText(error));
            return -1;
        }
        done += n;
    }
    m_written += done;
    if (m_written - m_flushed >= writeBackStep) {
        startWriteBack(m_fd, m_flushed, m_written - m_flushed);
        m_flushed = m_written;
    }
    return done;
}

bool SaveFile::commit()
{
    if (m_fd < 0)
        return false;
    if (m_writeFailed) {
        const QString reason = errorString();
        cancel();
        setErrorString(texto("falha ao gravar (%1)").arg(reason));
        return false;
    }
    // The data must be on the disk before the name points to it: a late write error (a full disk
    // on a network or delayed-allocation file system) is reported here or by close.
    // A file system that cannot sync at all (EINVAL, ENOTSUP) has taken the writes as they came.
    if (syncFile(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return fail(texto("falha ao gravar no disco"), errno);
    const int fd = m_fd;
    m_fd = -1;
    if (closeFile(fd) != 0)
        return fail(texto("falha ao fechar o arquivo"), errno);
    if (renameOver(m_tempName, m_fileName) != 0)
        return fail(texto("não foi possível substituir o arquivo"), errno);
    m_tempName.clear();
    QIODevice::close();
    syncFolder(QFileInfo(m_fileName).absolutePath());
    return true;
}

void SaveFile::cancel()
{
    if (m_fd >= 0) {
        (void)closeFile(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty()) {
        (void)removeFile(m_tempName);
        m_tempName.clear();
    }
    if (isOpen())
        QIODevice::close();
}
