// Load and save speed of the data packet engine against reading the same bytes and copying them,
// and peak memory, on generated process files of 200, 5,000 and 100,000 items (binary and XML).
//   bench_packet [PASTA]          measures every file, each in a fresh process; generates missing files
//   bench_packet --medir ARQUIVO  measures one file (used by the above)
//   bench_packet --carregar ARQUIVO VEZES  only loads the file, for a profiler (perf record, valgrind)
//   bench_packet --gravar ARQUIVO VEZES    loads the file once and saves it again and again, for a profiler
//   bench_packet --com-log ARQUIVO SAIDA PROPOSTAS  writes the proposal file the window would: every record
//                                  edited by the supplier, then PROPOSTAS items proposed (a change log of them all)
// Build with -DCMAKE_BUILD_TYPE=Release (or RelWithDebInfo) for figures worth quoting.
#include "bench/MemoryUse.h"
#include "bench/ProcessGenerator.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "proposal/ProcessRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Best time of several runs, in seconds: at least three, and at least about two seconds in all.
double bestTime(const std::function<void()>& work)
{
    // Starts above any real time, so the first run always replaces it.
    double best = 1e300;
    QElapsedTimer total;
    total.start();
    // The cap of 50 runs wins over the two seconds: a 10 ms job stops after 50 runs, about half a
    // second in all, while a 900 ms job stops after three. Keeping the smallest time drops runs
    // slowed by other work on the machine.
    for (int run = 0; run < 50 && (run < 3 || total.elapsed() < 2000); ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// Marked noreturn because the timed lambdas call it in the middle of their work and have no other
// way to report an error. In a child process the text on stderr and the exit code 2 are what
// runChild picks up and passes on.
[[noreturn]] void fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    std::exit(2);
}

// Runs in a child process and prints one line of key=value figures for runChild. The order of the
// steps matters: VmHWM is a high-water mark that does not fall when memory is freed, so the peaks
// must be read before the large buffers of the timings are allocated.
int measure(const QString& fileName)
{
    QTextStream out(stdout);
    const qint64 size = QFileInfo(fileName).size();
    // What the process had already used before any loading; runAll subtracts it from the load
    // peak.
    const qint64 startKb = statusKb("VmHWM");

    // Peak memory first, while nothing else has grown the process.
    qint64 loadPeakKb = 0;
    PacketFormat format = PacketFormat::Binary;
    {
        // The inner block destroys this packet before the data set below loads the same file, so
        // the two copies never add up in one peak.
        DataPacket packet;
        PacketReader reader;
        if (!reader.read(fileName, packet))
            fail(reader.errorString());
        // Kept for the save timing further down, which writes in the same format as the file that
        // was read.
        format = reader.format();
        loadPeakKb = statusKb("VmHWM");
    }
    // The mark is cumulative, so this figure is never below loadPeakKb; it exceeds it just when
    // opening and sorting need more memory than the plain load did.
    qint64 openPeakKb = 0;
    {
        ClientDataSet dataSet;
        dataSet.loadFromFile(fileName);
        dataSet.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
        openPeakKb = statusKb("VmHWM");
    }

    // Two baselines. "Fresh": read the file into a new buffer and memcpy it into another new one, as any
    // loader must at least do, page faults of its new memory included. "Warm": the same into buffers touched
    // beforehand: only the read from the page cache and the memcpy, the fastest any loader could be.
    const double freshTime = bestTime([&] {
        // Opening the file and allocating both buffers are inside the timed work, so every run
        // pays for new memory again.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            fail(fileName + QStringLiteral(": ") + file.errorString());
        const QByteArray bytes = file.readAll();
        std::unique_ptr<char[]> copy(new char[size_t(bytes.size()) + 1]);
        std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
    });
    // Filling with ones writes to every page before the clock starts, which is what makes these
    // buffers warm. The extra byte keeps them from being empty when the file has no bytes.
    std::vector<char> bytes(size_t(size) + 1, 1);
    std::vector<char> copy(size_t(size) + 1, 1);
    const double warmTime = bestTime([&] {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.read(bytes.data(), size) != size)
            fail(fileName + QStringLiteral(": ") + file.errorString());
        std::memcpy(copy.data(), bytes.data(), size_t(size));
    });
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity
    // through the remaining timings.
    std::vector<char>().swap(bytes);
    std::vector<char>().swap(copy);

    // Lives outside the lambda so that the records of the last load remain for the save timing,
    // the record count and storeBytes.
    DataPacket packet;
    const double loadTime = bestTime([&] {
        // A new packet and reader for each run, so no run starts with storage filled by the one
        // before; handing the result over by move is part of the measured time.
        DataPacket loaded;
        PacketReader reader;
        if (!reader.read(fileName, loaded))
            fail(reader.errorString());
        packet = std::move(loaded);
    });

    // Created beside the measured file, not in the system's temporary folder, so that the save is
    // written next to its source. Qt replaces the XXXXXX with a unique suffix and removes the
    // folder when dir is destroyed.
    QTemporaryDir dir(QFileInfo(fileName).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    const QString saved = dir.filePath(QStringLiteral("gravado"));
    const double saveTime = bestTime([&] {
        PacketWriter writer;
        if (!writer.write(saved, packet, format))
            fail(writer.errorString());
    });
    // The rewritten file may differ in length from the one read, so the save speed is computed
    // from its own size.
    const qint64 savedSize = QFileInfo(saved).size();

    // Unlike the load timing, this one includes setting the index, so it covers the whole path
    // from file to sorted data set.
    const double openTime = bestTime([&] {
        ClientDataSet dataSet;
        dataSet.loadFromFile(fileName);
        dataSet.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    });

    out << "size=" << size << " records=" << packet.recordCount() << " fresh=" << freshTime << " warm=" << warmTime
        << " load=" << loadTime << " save=" << saveTime << " savedSize=" << savedSize << " open=" << openTime
        << " startKb=" << startKb << " loadPeakKb=" << loadPeakKb << " openPeakKb=" << openPeakKb
        << " storeBytes=" << packet.records().memoryUse() << '\n';
    return 0;
}

// With save set, the file is loaded once and written as many times as asked, so that writing
// dominates the profile; otherwise just the loading is repeated. Nothing is timed here, since the
// profiler does that.
int profile(const QString& fileName, int times, bool save)
{
    DataPacket packet;
    PacketReader reader;
    // When saving, the count is fixed at 1 whatever times holds; the packet and format from that
    // single load feed the loop below.
    for (int i = save ? 1 : times; i > 0; --i) {
        if (!reader.read(fileName, packet))
            fail(reader.errorString());
    }
    if (!save)
        return 0;
    QTemporaryDir dir(QFileInfo(fileName).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    for (int i = 0; i < times; ++i) {
        PacketWriter writer;
        if (!writer.write(dir.filePath(QStringLiteral("gravado")), packet, reader.format()))
            fail(writer.errorString());
    }
    return 0;
}

// Measures one file by starting this same program again with --medir. A process for each file is
// needed because a peak left by a large file would otherwise hide the peak of the next one.
QHash<QString, double> runChild(const QString& fileName)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--medir"), fileName});
    // The -1 waits without a time limit, as the largest files can take far longer than the
    // default. A child that could not start or ended with an error stops the whole run with its
    // own message.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail(QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(child.readAllStandardError())));
    QHash<QString, double> figures;
    for (const QByteArray& pair : child.readAllStandardOutput().trimmed().split(' ')) {
        const auto parts = pair.split('=');
        // Pieces that are not exactly key=value are skipped. A figure that is absent reads as 0 in
        // runAll, because QHash::value gives a default value for an unknown key.
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts.at(0)), parts.at(1).toDouble());
    }
    return figures;
}

// Prints the table row by row while collecting the verdicts, which appear together at the end.
// Missing files are generated here in the parent, so the memory spent on that does not count in
// the child's peak.
int runAll(const QString& folder)
{
    QTextStream out(stdout);
    constexpr double MB = 1024.0 * 1024.0;
    out << "Ler+copiar: ler o arquivo para memória nova e copiá-lo com memcpy para outra (novo) ou para memória já\n"
           "tocada (quente). Razão: velocidade da carga sobre a do ler+copiar. Pico: VmHWM depois da primeira carga\n"
           "num processo novo; entre parênteses, o que cresceu desde o início e a razão ao tamanho do binário.\n\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("Arquivo"), -20)
               .arg(QStringLiteral("Tamanho"), 10)
               .arg(QStringLiteral("Ler+copiar novo/quente"), 24)
               .arg(QStringLiteral("Carga (razão novo/quente)"), 30)
               .arg(QStringLiteral("Gravação (÷ carga)"), 22)
               .arg(QStringLiteral("Abrir+ordenar"), 14)
               .arg(QStringLiteral("Pico na carga"), 14);
    // Size of the binary file for each item count. Binary must stay first in the inner loop, since
    // the XML row divides its memory by the size stored here.
    QHash<int, double> binarySize;
    QList<QString> verdicts;
    for (int items : {200, 5000, 100000}) {
        for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml}) {
            const QString name = ProcessGenerator::fileName(folder, items, format);
            if (!QFileInfo::exists(name)) {
                QString error;
                if (!ProcessGenerator::write(folder, items, format, &error))
                    fail(error);
            }
            const QHash<QString, double> f = runChild(name);
            const double size = f.value(QStringLiteral("size"));
            if (format == PacketFormat::Binary)
                binarySize.insert(items, size);
            // Bytes over MB over seconds: a 10 MB file loaded in 0.05 s gives 200 MB/s.
            const double freshSpeed = size / MB / f.value(QStringLiteral("fresh"));
            const double warmSpeed = size / MB / f.value(QStringLiteral("warm"));
            const double loadSpeed = size / MB / f.value(QStringLiteral("load"));
            const double saveSpeed = f.value(QStringLiteral("savedSize")) / MB / f.value(QStringLiteral("save"));
            const double peakMb = f.value(QStringLiteral("loadPeakKb")) / 1024.0;
            // Growth since the start of the child, so the libraries and the program itself do not
            // weigh on the ratio. A start of 20 MB and a peak of 60 MB leave 40 MB, which for a
            // binary file of 25 MB gives 1.60.
            const double aboveMb
                = (f.value(QStringLiteral("loadPeakKb")) - f.value(QStringLiteral("startKb"))) / 1024.0;
            const double ofBinary = aboveMb * MB / binarySize.value(items);
            // Each arg() fills the lowest-numbered marker still left, so the calls must keep the
            // order of the numbers. A negative width aligns to the left.
            out << QStringLiteral("%1 %2 MB %3/%4 MB/s %5 MB/s (%6/%7) %8 MB/s (%9) %10 ms %11 MB (+%12 MB; %13)\n")
                       .arg(QFileInfo(name).fileName(), -20)
                       .arg(size / MB, 7, 'f', 2)
                       .arg(freshSpeed, 8, 'f', 0)
                       .arg(warmSpeed, 5, 'f', 0)
                       .arg(loadSpeed, 9, 'f', 1)
                       .arg(loadSpeed / freshSpeed, 5, 'f', 2)
                       .arg(loadSpeed / warmSpeed, 5, 'f', 3)
                       .arg(saveSpeed, 8, 'f', 1)
                       .arg(saveSpeed / loadSpeed, 4, 'f', 2)
                       .arg(f.value(QStringLiteral("open")) * 1000.0, 9, 'f', 1)
                       .arg(peakMb, 6, 'f', 1)
                       .arg(aboveMb, 5, 'f', 1)
                       .arg(ofBinary, 4, 'f', 2);
            // The goals are judged on the largest size alone, where fixed costs such as opening
            // the file weigh least.
            if (items == 100000) {
                const bool binary = format == PacketFormat::Binary;
                // Least share of the read-and-copy speed that the load must reach. For a binary
                // file, loading at 300 MB/s against 1000 fresh and 4000 warm gives 0.30, which
                // meets the goal, and 0.075, which does not.
                const double loadGoal = binary ? 0.25 : 0.10;
                verdicts << QStringLiteral("%1: carga %2 (ler+copiar novo) e %3 (quente) da velocidade de ler+copiar "
                                           "(meta %4): %5 / %6")
                                .arg(QFileInfo(name).fileName())
                                .arg(loadSpeed / freshSpeed, 0, 'f', 3)
                                .arg(loadSpeed / warmSpeed, 0, 'f', 3)
                                .arg(loadGoal, 0, 'f', 2)
                                .arg(loadSpeed / freshSpeed >= loadGoal ? QStringLiteral("atingida")
                                                                        : QStringLiteral("NÃO atingida"))
                                .arg(loadSpeed / warmSpeed >= loadGoal ? QStringLiteral("atingida")
                                                                       : QStringLiteral("NÃO atingida"));
                verdicts << QStringLiteral("%1: gravação %2 vezes a velocidade da carga (meta 1): %3")
                                .arg(QFileInfo(name).fileName())
                                .arg(saveSpeed / loadSpeed, 0, 'f', 2)
                                .arg(saveSpeed >= loadSpeed ? QStringLiteral("atingida")
                                                            : QStringLiteral("NÃO atingida"));
                // XML is also held against the size of the binary file with the same items, not
                // against its own size. Exactly 2 counts as a miss.
                verdicts << QStringLiteral("%1: pico de memória %2 vezes o tamanho binário (meta < 2): %3")
                                .arg(QFileInfo(name).fileName())
                                .arg(ofBinary, 0, 'f', 2)
                                .arg(ofBinary < 2.0 ? QStringLiteral("atingida") : QStringLiteral("NÃO atingida"));
            }
        }
    }
    out << '\n';
    for (const QString& verdict : verdicts)
        out << verdict << '\n';
    return 0;
}

// The supplier's pass over every record and some proposals, as the window makes them, saved with the log.
int withChangeLog(const QString& fileName, const QString& output, int proposals)
{
    ClientDataSet dataSet;
    dataSet.loadFromFile(fileName);
    dataSet.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    // Both fields are looked up once, so the timed pass does not include a search by name for each
    // record; the references follow the data set's current record.
    Field& supplier = dataSet.fieldByName(ProcessRecord::NRO_FORNECEDOR);
    Field& name = dataSet.fieldByName(ProcessRecord::DES_NOME);
    QElapsedTimer timer;
    timer.start();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        dataSet.edit();
        supplier.setAsString(QStringLiteral("11222333000181"));
        name.setAsString(QStringLiteral("Fornecedor de Teste Ltda"));
        dataSet.post();
    }
    const double pass = double(timer.nsecsElapsed()) / 1e6;
    // Spreads the proposals over the whole file: 1000 records and 300 proposals give a step of 3,
    // so records 1, 4, 7 up to 898. The inner max avoids dividing by zero, and the outer one keeps
    // the step at 1 or more when there are fewer records than proposals.
    const int step = std::max(1, dataSet.recordCount() / std::max(1, proposals));
    int recorded = 0;
    // Record numbers start at 1. With 100 records and 300 proposals the loop ends at the last
    // record, and recorded holds 100.
    for (int recNo = 1; recNo <= dataSet.recordCount() && recorded < proposals; recNo += step, ++recorded) {
        dataSet.setRecNo(recNo);
        dataSet.edit();
        dataSet.fieldByName(ProcessRecord::DES_MARCA).setAsString(QStringLiteral("Marca"));
        dataSet.fieldByName(ProcessRecord::QTD_PROPOSTA).setAsFloat(1);
        dataSet.fieldByName(ProcessRecord::VLR_PROPOSTA).setAsFloat(2.5);
        dataSet.fieldByName(ProcessRecord::VLR_TOTALPROPOSTA).setAsFloat(2.5);
        dataSet.post();
    }
    // Restarted so that saveMs covers the save alone; the time of the proposals is in neither
    // figure.
    timer.restart();
    dataSet.saveToFile(output);
    // The change log is a flat list with three values for each entry, hence the division by 3. The
    // peak covers the whole run, loading included.
    QTextStream(stdout) << "supplierPassMs=" << pass << " saveMs=" << double(timer.nsecsElapsed()) / 1e6
                        << " storedRows=" << dataSet.packet().records().rowCount()
                        << " logEntries=" << dataSet.packet().changeLog().size() / 3 << " proposals=" << recorded
                        << " peakKb=" << statusKb("VmHWM") << '\n';
    return 0;
}

} // namespace

// Each option is matched together with its exact number of arguments. Whatever matches none of
// them goes to runAll, which takes the first argument as the folder, or the current folder when
// there is none.
int main(int argc, char* argv[])
{
    // Must exist before applicationFilePath() is used to start the children.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3 && (arguments.at(0) == u"--carregar" || arguments.at(0) == u"--gravar"))
        return profile(arguments.at(1), arguments.at(2).toInt(), arguments.at(0) == u"--gravar");
    if (arguments.size() == 4 && arguments.at(0) == u"--com-log")
        return withChangeLog(arguments.at(1), arguments.at(2), arguments.at(3).toInt());
    if (arguments.size() == 2 && arguments.at(0) == u"--medir")
        return measure(arguments.at(1));
    return runAll(arguments.isEmpty() ? QStringLiteral(".") : arguments.at(0));
}
