#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

// A small real file system (tmpfs) mounted for one test, which the test fills so that a save meets a
// full disk as a user's would. Mounting needs root (as the tests run in CI); elsewhere skipReason()
// says why the test cannot run.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = 64 * 1024)
    {
#ifdef Q_OS_LINUX
        if (::geteuid() != 0) {
            m_skipReason = QStringLiteral("mounting a small file system needs root");
            return;
        }
        QByteArray folder = QDir::tempPath().toLocal8Bit() + "/velq-cheio-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            m_skipReason = QStringLiteral("no temporary folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_path = QString::fromLocal8Bit(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_skipReason
                = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            QDir().rmdir(m_path);
            m_path.clear();
            return;
        }
        m_mounted = true;
#else
        Q_UNUSED(bytes);
        m_skipReason = QStringLiteral("a small file system is mounted on Linux only");
#endif
    }

    ~FullDisk()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        if (!m_path.isEmpty())
            QDir().rmdir(m_path);
#endif
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const QString& skipReason() const
    {
        return m_skipReason;
    }
    const QString& path() const
    {
        return m_path;
    }
    QString filePath(const QString& name) const
    {
        return QDir(m_path).filePath(name);
    }

    // Takes every free byte with a filler file; true when the disk is then full.
    bool fill() const
    {
        QFile filler(filePath(QStringLiteral("ENCHIMENTO")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) { }
        // Whatever part of a block is left is taken byte by byte.
        while (filler.write("\0", 1) == 1) { }
        return true;
    }

private:
    QString m_path;
    QString m_skipReason;
    bool m_mounted = false;
};
