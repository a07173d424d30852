#include "PacketTestSupport.h"

#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Files made to hurt: counts no file could hold, documents of hundreds of megabytes that never close a comment
// or an attribute, text that is not in its declared encoding, things that are not files at all. Each ends in a
// Portuguese message, soon, with memory that does not follow the input's size.
class TestPacketHostile : public QObject
{
    Q_OBJECT

private slots:
    void rowCountPastWhatTheProgramHolds();
    void hugeXmlRefusedEarly_data();
    void hugeXmlRefusedEarly();
    void hugeXmlReadInBoundedMemory_data();
    void hugeXmlReadInBoundedMemory();
    void refusedInput_data();
    void refusedInput();
    void utf16ReadStrictly();
    void pipeRefusedWithoutOpening();
    void nameThatIsNoValidText();
    void systemErrorsInPortuguese();
};

#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_ASAN 1
#endif
#endif
#ifdef HOSTILE_ASAN
// Memory freed is held back for a while to catch its use; held back by the hundred megabytes, it would hide what the
// reader itself keeps.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=4";
}
#endif

namespace {

const QString name = QStringLiteral("teste.KRD");

const QByteArray xmlHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"T\" fieldtype=\"string\" "
                           "WIDTH=\"40\"/></FIELDS><PARAMS LCID=\"1046\"/></METADATA><ROWDATA>";
const QByteArray xmlTail = "</ROWDATA></DATAPACKET>";

// A document made on the fly, as long as wanted: start, then body again and again up to size bytes, then tail.
// Nothing of it is kept in memory, and it counts how much the reader took.
class GeneratedDocument : public QIODevice
{
public:
    GeneratedDocument(QByteArray start, QByteArray body, QByteArray tail, qint64 size)
        : m_start(std::move(start))
        , m_tail(std::move(tail))
        , m_size(size)
    {
        while (m_block.size() < (64 << 10))
            m_block += body;
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 taken() const { return m_taken; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 n = 0;
        while (n < maxSize) {
            const QByteArray& part = m_taken < m_start.size() ? m_start : m_taken < m_size ? m_block : m_tail;
            const qint64 partStart = m_taken < m_start.size() ? 0 : m_taken < m_size ? m_start.size() : m_size;
            qint64 at = m_taken - partStart;
            if (&part == &m_block)
                at %= m_block.size();
            if (&part == &m_tail && at >= m_tail.size())
                break;
            qint64 count = std::min<qint64>(maxSize - n, part.size() - at);
            if (&part != &m_tail && m_taken < m_size)
                count = std::min<qint64>(count, (&part == &m_start ? m_start.size() : m_size) - m_taken);
            std::memcpy(data + n, part.constData() + at, size_t(count));
            n += count;
            m_taken += count;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_start;
    QByteArray m_block;
    QByteArray m_tail;
    qint64 m_size;
    qint64 m_taken = 0;
};

// The process's peak memory, in MB, since resetPeak(); -1 where the system does not tell.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

// 2^31 rows of a packet without fields are one byte each: a file of 2 GiB holds them, but the program counts rows in
// 31 bits. Refused from the header, before a row is read (the file is sparse: it takes no disk).
void TestPacketHostile::rowCountPastWhatTheProgramHolds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("CP_000001_2026.KRD"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray header = PacketBytes().header(0, 0x80000000u).u16(0).bytes();
    QCOMPARE(file.write(header), header.size());
    QVERIFY(file.resize(header.size() + (qint64(1) << 31)));
    file.close();

    PacketReader reader;
    DataPacket packet;
    QVERIFY(!reader.read(fileName, packet));
    QVERIFY2(reader.errorString().contains(u"anuncia 2147483648 registros, mais do que o programa comporta"),
             qPrintable(reader.errorString()));
}

void TestPacketHostile::hugeXmlRefusedEarly_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    const QByteArray row = "<ROW N=\"12345\" T=\"Caneta azul, caixa com 50\"/>";
    QTest::newRow("attribute never closed, records after it")
        << xmlHead + "<ROW N=\"1\" T=\"sem fim/>" << row << "aspas sem fechamento";
    QTest::newRow("comment never closed, another comment after it")
        << xmlHead + "<!-- registros antigos" << row + "<!-- item -->"
        << "\"--\" dentro de um comentário";
}

// Half a gigabyte after an attribute or a comment left open: the reader stops at the first sign, having read a few
// megabytes at most.
void TestPacketHostile::hugeXmlRefusedEarly()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    GeneratedDocument document(start, body, xmlTail, qint64(512) << 20);
    PacketReader reader;
    DataPacket packet;
    QVERIFY(!reader.read(&document, packet, name));
    QVERIFY2(reader.errorString().contains(error), qPrintable(reader.errorString()));
    QVERIFY2(document.taken() < (8 << 20), qPrintable(QString::number(document.taken())));
}

void TestPacketHostile::hugeXmlReadInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("start");

    QTest::newRow("comment never closed") << xmlHead + "<!-- ";
    QTest::newRow("declared ISO-8859-1, comment never closed")
        << QByteArray(xmlHead).replace("standalone", "encoding=\"ISO-8859-1\" standalone") + "<!-- ";
}

// 192 MB of a comment that is never closed, with nothing in it that tells so before the end: read through once, in
// a window of a few megabytes, the text let go as it is passed (also when it is first turned from its declared
// encoding into UTF-8).
void TestPacketHostile::hugeXmlReadInBoundedMemory()
{
    QFETCH(QByteArray, start);
    if (!resetPeak() || peakMegabytes() < 0)
        QSKIP("this system does not tell the process's peak memory (/proc/self/clear_refs and status)");
    GeneratedDocument document(start, "registros antigos, sem uso ", "", qint64(192) << 20);
    PacketReader reader;
    DataPacket packet;
    QVERIFY(!reader.read(&document, packet, name));
    QVERIFY2(reader.errorString().contains(u"comentário sem fim."), qPrintable(reader.errorString()));
    QCOMPARE(document.taken(), qint64(192) << 20);
    const qint64 peak = peakMegabytes();
    QVERIFY2(peak < 64, qPrintable(QStringLiteral("%1 MB").arg(peak)));
}

void TestPacketHostile::refusedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("bytes after the last row")
        << PacketBytes().header(1, 1).field("N", 4, 1).u16(0).u8(0).u8(0).u32(5).u8(0).bytes()
        << "byte 42: há bytes depois do último registro do pacote.";
    QTest::newRow("a row more than the header counts")
        << PacketBytes().header(1, 1).field("N", 4, 1).u16(0).u8(0).u8(0).u32(5).u8(0).u8(0).u32(6).bytes()
        << "há bytes depois do último registro do pacote.";
    const auto wide = [](const QByteArray& value) {
        return PacketBytes()
            .header(1, 1)
            .field("W", 2, 0x4A, 0, 1)
            .widthParam(300)
            .u16(0)
            .u8(0)
            .u8(0)
            .u16(int(value.size()))
            .text(value)
            .bytes();
    };
    QTest::newRow("UTF-16 text with a lone surrogate")
        << wide(QByteArray::fromHex("4a006f0072d96f00")) << "não é um texto UTF-16 válido.";
    QTest::newRow("UTF-16 text of an odd byte count")
        << wide(QByteArray::fromHex("4a006f0041")) << "não é um texto UTF-16 válido.";
    // Found by fuzzing: a 2-byte length prefix without the width that asks for it comes back from XML with a
    // 1-byte prefix, too small for a longer value.
    QTest::newRow("string prefix that its width does not ask for")
        << PacketBytes().header(1, 1).field("S", 2, 0x49).u16(0).u8(0).u8(0).u16(3).text("abc").bytes()
        << "o campo \"S\" tem um prefixo de tamanho de 2 bytes, que não corresponde à sua largura (WIDTH=0).";
    QTest::newRow("XML: two fields under one attrname") << xmlHead.left(xmlHead.indexOf("</FIELDS>"))
            + "<FIELD fieldname=\"T 2\" attrname=\"T\" fieldtype=\"i4\"/>" + xmlHead.mid(xmlHead.indexOf("</FIELDS>"))
            + xmlTail << "dois campos têm o mesmo attrname \"T\".";
}

void TestPacketHostile::refusedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString message = readError(bytes);
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY2(message.startsWith(QStringLiteral("Arquivo \"teste.KRD\"")), qPrintable(message));
}

// A lone surrogate and an odd byte at the end are no text: refused, not read as "?" or dropped. A pair is one
// character, also when a chunk of the input ends between its halves.
void TestPacketHostile::utf16ReadStrictly()
{
    auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            bytes += bigEndian ? char(u >> 8) : char(u & 0xFF);
            bytes += bigEndian ? char(u & 0xFF) : char(u >> 8);
        }
        return bytes;
    };
    const QString head = QString::fromLatin1(xmlHead).replace(u"standalone"_qs, u"encoding=\"UTF-16\" standalone"_qs);
    const auto document = [&](const QString& text) {
        return head + u"<ROW N=\"1\" T=\""_qs + text + u"\"/>"_qs + QString::fromLatin1(xmlTail);
    };

    for (const bool bigEndian : {false, true}) {
        PacketReader reader;
        DataPacket packet;
        QVERIFY2(reader.read(utf16(document(u"Jo\u00E3o"_qs), bigEndian), packet, name),
                 qPrintable(reader.errorString()));
        QCOMPARE(packet.value(0, 1).toString(), u"Jo\u00E3o"_qs);

        QString lone = u"Jo x"_qs;
        lone[2] = QChar(0xD800);
        QString message = readError(utf16(document(lone), bigEndian));
        QVERIFY2(message.contains(u"substituto (surrogate) isolado"), qPrintable(message));
        lone[2] = QChar(0xDC00);
        message = readError(utf16(document(lone), bigEndian));
        QVERIFY2(message.contains(u"substituto (surrogate) isolado"), qPrintable(message));

        message = readError(utf16(document(u"Jo"_qs), bigEndian) + '\0');
        QVERIFY2(message.contains(u"termina com um byte solto"), qPrintable(message));
    }

    // A pair is one character, also where the decoder's 256 KB steps cut it in two (the file's bytes are decoded
    // from its first byte, the byte order mark, on).
    QString wide = head;
    wide.replace(u"fieldtype=\"string\""_qs, u"fieldtype=\"string.uni\""_qs);
    const QString before = wide + u"<!-- "_qs;
    const QString after = u" --><ROW N=\"1\" T=\"\U0001F600\"/>"_qs + QString::fromLatin1(xmlTail);
    const qsizetype highAt = (before.size() + 1 + after.indexOf(QChar(0xD83D))) * 2; // bytes, with the mark
    const QString padding((262144 - 2 - highAt) / 2, u'x');
    const QByteArray cutPair = utf16(before + padding + after, false);
    QCOMPARE(cutPair.mid(262142, 4), QByteArray::fromHex("3dd800de"));
    PacketReader reader;
    DataPacket packet;
    QVERIFY2(reader.read(cutPair, packet, name), qPrintable(reader.errorString()));
    QCOMPARE(packet.value(0, 1).toString(), u"\U0001F600"_qs);
}

// Opening a pipe that nobody writes to waits for ever: it is refused from what the name is, before opening.
void TestPacketHostile::pipeRefusedWithoutOpening()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("CP_000001_2026.KRD"));
    QVERIFY(::mkfifo(QFile::encodeName(fileName).constData(), 0600) == 0);
    auto reading = std::async(std::launch::async, [&fileName] {
        PacketReader reader;
        DataPacket packet;
        const bool ok = reader.read(fileName, packet);
        return ok ? QString() : reader.errorString();
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go before failing.
        const int writer = ::open(QFile::encodeName(fileName).constData(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
        reading.wait();
        QFAIL("reading a pipe with no writer did not return");
    }
    const QString message = reading.get();
    QVERIFY2(message.contains(u"não é um arquivo comum"), qPrintable(message));
#else
    QSKIP("named pipes in the file system are a Unix thing");
#endif
}

// A name whose bytes are no UTF-8 reaches the program with replacement characters and opens nothing: the message
// says so, instead of calling the file missing.
void TestPacketHostile::nameThatIsNoValidText()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray rawName = QFile::encodeName(folder.path()) + "/CP_\xFF\xFE_2026.KRD";
    const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    const QByteArray bytes = smallPacket();
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    const QString seen = QFile::decodeName(rawName);
    QVERIFY(seen.contains(QChar::ReplacementCharacter));
    PacketReader reader;
    DataPacket packet;
    QVERIFY(!reader.read(seen, packet));
    QVERIFY2(reader.errorString().contains(u"não formam um texto válido (UTF-8)"), qPrintable(reader.errorString()));
    QVERIFY2(!reader.errorString().contains(u"não existe"), qPrintable(reader.errorString()));
    ::unlink(rawName.constData()); // Qt cannot name it to remove it
#else
    QSKIP("file names are UTF-16 on this system: every name is text");
#endif
}

// The common system errors of a file read in Portuguese, though Qt keeps only the system's text of them.
void TestPacketHostile::systemErrorsInPortuguese()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile missingFolder(folder.filePath(QStringLiteral("nada/arquivo.PRO")));
    QVERIFY(!missingFolder.open(QIODevice::WriteOnly));
    QCOMPARE(systemErrorText(missingFolder), u"o arquivo ou a pasta não existe"_qs);

    QFile isFolder(folder.path());
    QVERIFY(!isFolder.open(QIODevice::WriteOnly));
#ifdef Q_OS_WIN
    // Windows refuses to open a folder as a file with "access denied".
    QCOMPARE(systemErrorText(isFolder), u"sem permissão de acesso"_qs);
#else
    QCOMPARE(systemErrorText(isFolder), u"é uma pasta"_qs);
#endif

    QFile neverOpened(folder.filePath(QStringLiteral("x")));
    QCOMPARE(systemErrorText(neverOpened), u"erro desconhecido"_qs);

    // Through the reader: no English text inside its message.
    QFile locked(folder.filePath(QStringLiteral("CP_000001_2026.KRD")));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.write(smallPacket());
    locked.close();
    if (!locked.setPermissions(QFileDevice::Permissions()))
        QSKIP("this file system keeps no read permission to take away");
    PacketReader reader;
    DataPacket packet;
    if (reader.read(locked.fileName(), packet))
        QSKIP("the user running the tests reads a file without read permission (root)");
    QVERIFY2(reader.errorString().endsWith(u"(sem permissão de acesso)."), qPrintable(reader.errorString()));
}

QTEST_GUILESS_MAIN(TestPacketHostile)
#include "tst_packethostile.moc"
