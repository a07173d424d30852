#pragma once

#include <QIODevice>
#include <QString>

// A file written beside its target and put in the target's place only when every byte is on disk.
// Each write, the flush to disk, the close and the rename are checked; any failure removes the
// temporary file, so that an existing target stays exactly as it was, and leaves the reason in
// errorString() (in Portuguese, the system's reason included). A target that is not a regular file
// (a device, a pipe, a loop of links) is refused before anything is written; a replaced file keeps
// its owner, group and permissions. Creating removes the temporary files of earlier saves of the same
// target that no running save holds (saves killed half-way).
class SaveFile : public QIODevice
{
public:
    explicit SaveFile(const QString& fileName, QObject* parent = nullptr);
    ~SaveFile() override; // an uncommitted file is dropped

    // Creates the temporary file in the target's folder and opens the device for writing.
    [[nodiscard]] bool create();
    // Flushes the temporary file to disk, closes it and renames it over the target.
    [[nodiscard]] bool commit();
    // Drops the temporary file; the target is not touched.
    void cancel();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& step, int errorNumber);
    bool fail(const QString& reason);

    QString m_fileName; // the target, symbolic links followed
    QString m_tempName;
    int m_fd = -1;
    bool m_writeFailed = false;
    qint64 m_written = 0; // bytes written to m_fd
    qint64 m_flushed = 0; // of which the system was asked to start writing to the disk
};
