// The file written beside its target and renamed over it: what stays on disk when the save is
// finished, dropped, or fails at its last step.

#include "data/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesKeepingPermissions();
    void droppedSaveLeavesNothing();
    void failedRenameKeepsTheTarget();
    void linkKeepsPointingToTheNewFile();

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

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
