#include "data/SaveFile.h"

#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 writeBackStep = qint64(8) << 20;

// Temporary files are named ".velq-TTTTTTTT-RRRRRRRR.tmp": T the target's name hashed, so that a later save of the
// same target finds the files of earlier ones, R random. The name stays short whatever the target's length, so
// that any name the folder accepts can be saved.
const QLatin1StringView tempPrefix(".velq-");
const QLatin1StringView tempSuffix(".tmp");
constexpr qsizetype hexDigits = 8;

QString targetTag(const QString& fileName)
{
#ifdef Q_OS_WIN
    const QString name = fileName.toCaseFolded(); // one file, however its name is cased
#else
    const QString& name = fileName;
#endif
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.left(hexDigits / 2).toHex());
}

bool isHex(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f'); });
}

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
// A running save keeps its temporary file open, and an open file cannot be removed: only the files of saves that
// ended without removing theirs go.
bool lockOwn(int)
{
    return true;
}
void removeIfStale(const QString& name)
{
    (void)removeFile(name);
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
// A running save holds a lock on its temporary file until it ends; the system drops it when the process dies.
// False when the file was removed between its creation and the lock (a later save found it unlocked): the caller
// creates another.
bool lockOwn(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK && errno != EINTR; // a file system without locks: the save goes on unlocked
    struct stat own;
    return ::fstat(fd, &own) == 0 && own.st_nlink > 0;
}
// Removes a temporary file of an earlier save when no running save holds it: taken under its lock, and only while
// the name still is that file.
void removeIfStale(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        (void)::unlink(path.constData());
    (void)::close(fd);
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

// The temporary files of this target left by saves that were killed or lost their power.
void removeStaleTemporaries(const QDir& folder, const QString& prefix)
{
    const qsizetype length = prefix.size() + hexDigits + tempSuffix.size();
    const QStringList names
        = folder.entryList({prefix + u'*' + tempSuffix}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (name.size() == length && isHex(QStringView(name).sliced(prefix.size(), hexDigits)))
            removeIfStale(folder.filePath(name));
    }
}

} // namespace

SaveFile::SaveFile(const QString& fileName, QObject* parent)
    : QIODevice(parent)
    , m_fileName(fileName)
{
    // The file a link points to is replaced, not the link. A chain that never ends (a loop) leaves the link's own
    // name, which create() refuses.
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
    return fail(texto("%1 (%2)").arg(step, systemErrorText(errorNumber)));
}

bool SaveFile::fail(const QString& reason)
{
    cancel();
    setErrorString(reason);
    return false;
}

bool SaveFile::create()
{
    const QString refused = texto("não foi possível gravar o arquivo");
    const QFileInfo target(m_fileName);
    if (target.isSymLink())
        return fail(refused, ELOOP);
    if (target.isDir())
        return fail(refused, EISDIR);
#ifdef Q_OS_WIN
    const bool exists = target.exists();
    if (exists && !target.isFile())
        return fail(texto("não é um arquivo comum (é um dispositivo, um canal ou um soquete)"));
#else
    struct stat existing;
    const bool exists = ::stat(QFile::encodeName(m_fileName).constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return fail(refused, errno);
    // Replacing a device, a pipe or a socket by a regular file would break whatever uses it.
    if (exists && !S_ISREG(existing.st_mode))
        return fail(texto("não é um arquivo comum (é um dispositivo, um canal ou um soquete)"));
#endif
    if (exists && !target.isWritable())
        return fail(refused, EACCES);

    const QDir folder(target.absolutePath());
    const QString prefix = tempPrefix + targetTag(target.fileName()) + u'-';
    removeStaleTemporaries(folder, prefix);
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_tempName = folder.filePath(
            prefix + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), hexDigits, 16, QLatin1Char('0'))
            + tempSuffix);
        m_fd = openNew(m_tempName);
        if (m_fd < 0 && errno != EEXIST)
            break;
        if (m_fd >= 0 && !lockOwn(m_fd)) {
            (void)closeFile(m_fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0) {
        const int error = errno;
        m_tempName.clear();
        return fail(texto("não foi possível criar o arquivo"), error);
    }
#ifndef Q_OS_WIN
    if (exists) {
        // A replaced file keeps its owner and group, so that whoever could read it still can, and then its
        // permissions (after the owner: changing it clears the set-user and set-group bits). Where the system does
        // not let this user keep them, the file is not replaced.
        struct stat created;
        if (::fstat(m_fd, &created) != 0)
            return fail(refused, errno);
        if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)
            && ::fchown(m_fd, existing.st_uid, existing.st_gid) != 0)
            return fail(texto("não foi possível manter o dono e o grupo do arquivo"), errno);
        (void)::fchmod(m_fd, existing.st_mode & 07777);
    }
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
