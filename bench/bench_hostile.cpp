// Time and peak memory of reading hostile XML files: a comment never closed, an attribute value never closed
// (followed by ordinary records, or by nothing but its own text), and a document in a declared 8-bit encoding.
// Every one must be refused (or read) in one pass, with memory that does not grow with the file where the
// format lets it, and never the file's size several times over.
//   bench_hostile PASTA [MB]     writes the files of MB megabytes (default 512) if missing, measures each in a
//                                fresh process, and prints seconds and peak memory
//   bench_hostile --medir ARQUIVO  measures one file (used by the above)
// Build with -DCMAKE_BUILD_TYPE=Release (or RelWithDebInfo) for figures worth quoting.
#include "bench/MemoryUse.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <functional>

namespace {

const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"T\" fieldtype=\"string\" "
                        "WIDTH=\"40\"/></FIELDS><PARAMS LCID=\"1046\"/></METADATA><ROWDATA>";
const QByteArray row = "<ROW N=\"12345\" T=\"Caneta esferogr\xE1\x66ica azul, caixa com 50\"/>";

// Writes head, then body() repeated until the file holds megabytes, then tail.
bool writeFile(const QString& name, const QByteArray& start, const QByteArray& body, const QByteArray& tail,
               qint64 megabytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (block.size() < (1 << 20))
        block += body;
    file.write(start);
    for (qint64 written = start.size(); written < megabytes << 20; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    file.write(tail);
    return file.flush();
}

int measure(const QString& fileName)
{
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    DataPacket packet;
    PacketReader reader;
    const bool ok = reader.read(fileName, packet);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    out << seconds << ' ' << statusKb("VmHWM") << ' '
        << (ok ? QStringLiteral("lido, %1 registros").arg(packet.records().rowCount())
               : reader.errorString().section(u':', 1).left(90))
        << '\n';
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments.at(0) == u"--medir")
        return measure(arguments.at(1));
    if (arguments.isEmpty()) {
        QTextStream(stderr) << "Uso: bench_hostile PASTA [MB]\n";
        return 2;
    }
    const QDir folder(arguments.at(0));
    const qint64 megabytes = arguments.size() > 1 ? arguments.at(1).toLongLong() : 512;
    QDir().mkpath(folder.path());
    struct Case
    {
        const char* name;
        QByteArray start;
        QByteArray body;
        QByteArray tail;
    };
    const QByteArray latin1Head = QByteArray(head).replace("standalone", "encoding=\"ISO-8859-1\" standalone");
    const Case cases[] = {
        {"comentario-sem-fim", head + "<!-- ", "registro antigo, sem uso ", ""},
        {"atributo-sem-fim-e-registros", head + "<ROW N=\"1\" T=\"sem fim/>", row, "</ROWDATA></DATAPACKET>"},
        {"atributo-sem-fim-so-texto", head + "<ROW N=\"1\" T=\"", "texto sem fim ", ""},
        {"iso-8859-1-registros", latin1Head, row, "</ROWDATA></DATAPACKET>"},
        {"iso-8859-1-comentario-sem-fim", latin1Head + "<!-- ", "registro antigo, sem uso ", ""},
    };
    QTextStream out(stdout);
    out << "arquivo (" << megabytes << " MB)                 segundos  pico de memória (MB)  resultado\n";
    for (const Case& c : cases) {
        const QString fileName
            = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral("-%1MB.xml").arg(megabytes));
        if (!QFileInfo::exists(fileName) && !writeFile(fileName, c.start, c.body, c.tail, megabytes)) {
            QTextStream(stderr) << "não foi possível gravar " << fileName << '\n';
            return 2;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--medir"), fileName});
        child.waitForFinished(-1);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() < 3) {
            out << c.name << ": a medição falhou\n";
            continue;
        }
        out << QString::fromLatin1(c.name).leftJustified(36)
            << QString::number(parts.at(0).toDouble(), 'f', 2).rightJustified(8)
            << QString::number(parts.at(1).toLongLong() / 1024).rightJustified(22) << "  "
            << QString::fromUtf8(parts.mid(2).join(' ')) << '\n';
        out.flush();
    }
    return 0;
}
