// The file written beside its target and renamed over it: what stays on disk when the save is
// finished, dropped, or fails at its last step.

#include "data/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

#ifndef Q_OS_WIN
// What a target is on disk, links not followed: its kind, device number, owner and what a link points to.
QString describe(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("(nada)");
    return QStringLiteral("modo %1 dispositivo %2 dono %3:%4 %5")
        .arg(st.st_mode, 0, 8)
        .arg(quint64(st.st_rdev))
        .arg(st.st_uid)
        .arg(st.st_gid)
        .arg(QFileInfo(path).symLinkTarget());
}

// A save killed after writing part of its file: a child process creates and writes the temporary file and dies
// without removing it, as under SIGKILL.
bool killedSave(const QString& target)
{
    const pid_t child = ::fork();
    if (child == 0) {
        SaveFile file(target);
        if (file.create())
            file.write("meio arquivo");
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
}
#endif

enum class Target
{
    StaleTemporaries,
    Fifo,
    Device,
    LinkLoop,
    OtherOwner,
    LongName,
};

} // namespace

Q_DECLARE_METATYPE(Target)

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesKeepingPermissions();
    void droppedSaveLeavesNothing();
    void failedRenameKeepsTheTarget();
    void linkKeepsPointingToTheNewFile();
    void targetsOfEveryKind_data();
    void targetsOfEveryKind();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSaveFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSaveFile::replacesKeepingPermissions()
{
    const QString alvo = m_dir->filePath(QStringLiteral("alvo.PRO"));
    QVERIFY(writeFile(alvo, "antigo"));
#ifndef Q_OS_WIN // Windows files have no such permissions, only a read-only flag
    const QFile::Permissions permissoes = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(alvo, permissoes));
#endif

    SaveFile file(alvo);
    QVERIFY(file.create());
    QCOMPARE(file.write("novo conteúdo"), qint64(qstrlen("novo conteúdo")));
    QCOMPARE(readAll(alvo), QByteArray("antigo"));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QCOMPARE(readAll(alvo), QByteArray("novo conteúdo"));
#ifndef Q_OS_WIN
    const QFile::Permissions posix = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(alvo) & posix, permissoes);
#endif
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("alvo.PRO")});
}

void TestSaveFile::droppedSaveLeavesNothing()
{
    const QString alvo = m_dir->filePath(QStringLiteral("alvo.PRO"));
    QVERIFY(writeFile(alvo, "antigo"));
    {
        SaveFile file(alvo);
        QVERIFY(file.create());
        file.write("meio arquivo");
    }
    QCOMPARE(readAll(alvo), QByteArray("antigo"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("alvo.PRO")});
}

// Something takes the target's name while the file is written (here a folder with a file in it):
// the rename fails, the error says why, and neither the folder nor a temporary file is left changed.
void TestSaveFile::failedRenameKeepsTheTarget()
{
    const QString alvo = m_dir->filePath(QStringLiteral("alvo.PRO"));
    SaveFile file(alvo);
    QVERIFY(file.create());
    file.write("conteúdo");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("alvo.PRO")));
    QVERIFY(writeFile(QDir(alvo).filePath(QStringLiteral("dentro")), "x"));
    QVERIFY(!file.commit());
    QVERIFY2(file.errorString().startsWith(QStringLiteral("não foi possível substituir o arquivo (")),
             qPrintable(file.errorString()));
    QCOMPARE(QDir(alvo).entryList(QDir::Files), QStringList {QStringLiteral("dentro")});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder already in the way is refused before anything is written.
    SaveFile outro(alvo);
    QVERIFY(!outro.create());
    QCOMPARE(outro.errorString(), QStringLiteral("não foi possível gravar o arquivo (é uma pasta)"));
}

void TestSaveFile::linkKeepsPointingToTheNewFile()
{
#ifdef Q_OS_WIN
    QSKIP("symbolic links need privileges on Windows");
#endif
    const QString real = m_dir->filePath(QStringLiteral("real.PRO"));
    const QString link = m_dir->filePath(QStringLiteral("atalho.PRO"));
    QVERIFY(writeFile(real, "antigo"));
    QVERIFY(QFile::link(real, link));
    SaveFile file(link);
    QVERIFY(file.create());
    file.write("novo");
    QVERIFY(file.commit());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("novo"));
}

void TestSaveFile::targetsOfEveryKind_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("error"); // empty: saved

    QTest::newRow("temporários de gravações interrompidas") << Target::StaleTemporaries << QString();
    QTest::newRow("canal (FIFO)") << Target::Fifo
                                  << u"não é um arquivo comum (é um dispositivo, um canal ou um soquete)"_qs;
    QTest::newRow("dispositivo") << Target::Device
                                 << u"não é um arquivo comum (é um dispositivo, um canal ou um soquete)"_qs;
    QTest::newRow("ciclo de links") << Target::LinkLoop
                                    << u"não foi possível gravar o arquivo (os atalhos (links simbólicos) do "
                                       u"caminho formam um ciclo)"_qs;
    QTest::newRow("arquivo de outro dono") << Target::OtherOwner << QString();
    QTest::newRow("nome de 254 bytes") << Target::LongName << QString();
}

// Whatever the target is, a save either puts the new bytes in its place or leaves it exactly as it was, with nothing
// of its own left beside it.
void TestSaveFile::targetsOfEveryKind()
{
#ifdef Q_OS_WIN
    QSKIP("pipes, device files, link loops and owners are tried where the system has them");
#else
    QFETCH(Target, target);
    QFETCH(QString, error);
    const QString folder = m_dir->path();
    QString alvo = m_dir->filePath(QStringLiteral("alvo.PRO"));
    QStringList expectedFiles {QStringLiteral("alvo.PRO")};
    const QByteArray path = QFile::encodeName(alvo);
    std::unique_ptr<SaveFile> running; // a save of the same target in progress
    switch (target) {
    case Target::StaleTemporaries:
        QVERIFY(writeFile(alvo, "antigo"));
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".alvo.PRO.tmp")), "do usuário"));
        running = std::make_unique<SaveFile>(alvo);
        QVERIFY(running->create());
        QVERIFY(killedSave(alvo));
        QVERIFY(killedSave(m_dir->filePath(QStringLiteral("outro.PRO"))));
        QCOMPARE(filesIn(folder).size(), 5);
        expectedFiles << QStringLiteral(".alvo.PRO.tmp");
        break;
    case Target::Fifo:
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        break;
    case Target::Device:
        if (::mknod(path.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
            QSKIP("making a device file needs the privileges of the administrator");
        break;
    case Target::LinkLoop:
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("volta.PRO")), alvo));
        QVERIFY(QFile::link(alvo, m_dir->filePath(QStringLiteral("volta.PRO"))));
        expectedFiles << QStringLiteral("volta.PRO");
        break;
    case Target::OtherOwner:
        if (::geteuid() != 0)
            QSKIP("only the administrator can save over a file of another owner and keep its owner");
        QVERIFY(writeFile(alvo, "antigo"));
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(path.constData(), 0640), 0);
        break;
    case Target::LongName:
        alvo = m_dir->filePath(QString(250, u'x') + QStringLiteral(".PRO"));
        expectedFiles = QStringList {QFileInfo(alvo).fileName()};
        QVERIFY(writeFile(alvo, "antigo"));
        break;
    }
    const QString before = describe(alvo);
    // A pipe is never opened for reading here: that would wait for a writer.
    const auto bytes = [&] { return QFileInfo(alvo).isFile() ? readAll(alvo) : QByteArray(); };
    const QByteArray oldBytes = bytes();

    SaveFile file(alvo);
    const bool created = file.create();
    const bool saved = created && file.write("novo") == 4 && file.commit();
    QCOMPARE(saved ? QString() : file.errorString(), error);
    if (saved) {
        QCOMPARE(readAll(alvo), QByteArray("novo"));
        QCOMPARE(describe(alvo), before); // kind, owner, group and permissions kept
    } else {
        QVERIFY(!created); // refused before anything was written
        QCOMPARE(describe(alvo), before);
        QCOMPARE(bytes(), oldBytes);
    }
    QStringList expected = expectedFiles;
    expected.sort();
    if (target == Target::StaleTemporaries) {
        // The running save's file and that of the killed save of another target stay, until they end or that
        // target is saved.
        QCOMPARE(filesIn(folder).size(), expected.size() + 2);
        running->cancel();
        SaveFile outro(m_dir->filePath(QStringLiteral("outro.PRO")));
        QVERIFY(outro.create());
        outro.cancel();
    }
    QCOMPARE(filesIn(folder), expected);
#endif
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
