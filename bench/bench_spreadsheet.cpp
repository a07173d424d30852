// The items' spreadsheet with a large process: export to a file, then import of the same spreadsheet with
// a price on every row (read, judged, recorded), as "Exportar planilha..." and "Importar planilha..." or
// velq-pacote planilha / propor do; and a spreadsheet of blank lines. Each import runs in a child process
// of its own, so that its peak memory (VmHWM) is its own; the goal set for it: under twice the sheet's
// size plus the process file. Up to 200,000 items, the same filled items as a workbook (.xlsx) too: its
// export (which holds the sheet in memory) and its import.
//   bench_spreadsheet [ITENS [MiB_EM_BRANCO]]   (defaults 1000000 and 64; lot mode, lots of 50)
#include "bench/MemoryUse.h"
#include "bench/ProcessGenerator.h"
#include "data/ClientDataSet.h"
#include "proposal/CsvRowSource.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalImport.h"
#include "proposal/SpreadsheetFile.h"
#include "proposal/SpreadsheetText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>

namespace {

// bench_spreadsheet --importar PROCESSO PLANILHA: loads the process, imports the sheet, prints one line.
int importOnce(const QString& processFile, const QString& sheetFile)
{
    QTextStream out(stdout);
    ClientDataSet processo;
    processo.loadFromFile(processFile);
    processo.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    const qint64 loadedKb = statusKb("VmHWM");
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    QString error;
    if (!SpreadsheetFile::read(sheetFile, processo.recordCount(), entries, problems, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const qint64 readMs = timer.elapsed();
    // The processor time of the reading: on a shared machine the elapsed time also counts the waits.
    const qint64 readCpuMs = qint64(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC;
    const ProposalImport::Plan plan = ProposalImport::plan(processo, true, entries);
    const qint64 planMs = timer.elapsed() - readMs;
    ProposalImport::apply(processo, plan);
    const qint64 importMs = timer.elapsed();
    const qint64 peakKb = statusKb("VmHWM");
    const double sheetMb = QFileInfo(sheetFile).size() / 1048576.0;
    const double processMb = QFileInfo(processFile).size() / 1048576.0;
    out << "  planilha " << QString::number(sheetMb, 'f', 1) << " MiB, processo " << QString::number(processMb, 'f', 1)
        << " MiB: importar " << importMs << " ms (ler " << readMs << " ms, " << readCpuMs << " ms de CPU; conferir "
        << planMs << " ms, gravar " << importMs - readMs - planMs << " ms), " << plan.proposals.size() << " propostas, "
        << problems.size() + plan.problems.size() << " linhas recusadas\n"
        << "  pico de memória " << peakKb / 1024 << " MiB (com o processo aberto: " << loadedKb / 1024
        << " MiB; importar acrescentou " << (peakKb - loadedKb) / 1024
        << " MiB); meta 2 × planilha + processo = " << QString::number(2 * sheetMb + processMb, 'f', 0) << " MiB\n";
    return 0;
}

// The exported sheet filled in, row by row: a brand and a price on every item row.
bool fill(const QString& exported, const QString& filled)
{
    QFile in(exported);
    QFile out(filled);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    CsvRowSource source(in);
    SheetRow row;
    QList<QStringList> batch;
    bool first = true;
    const auto flush = [&] {
        const QByteArray bytes = SpreadsheetText::write(batch);
        out.write(first ? bytes : bytes.mid(3)); // one byte-order mark, at the start
        first = false;
        batch.clear();
    };
    int n = 0;
    while (source.next(row)) {
        if (n++ > 0 && row.cells.size() > 9) {
            row.cells[7] = QStringLiteral("Marca %1").arg(n);
            row.cells[9] = QStringLiteral("1.234,56");
        }
        batch.append(row.cells);
        if (batch.size() == 10000)
            flush();
    }
    flush();
    return source.errorString().isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"--importar")
        return importOnce(arguments.at(2), arguments.at(3));

    const int items = arguments.size() > 1 ? arguments.at(1).toInt() : 1000000;
    const int blankMib = arguments.size() > 2 ? arguments.at(2).toInt() : 64;
    QTextStream out(stdout);
    QTemporaryDir folder;
    QString error;
    if (!ProcessGenerator::write(folder.path(), items, PacketFormat::Binary, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const QString processFile = ProcessGenerator::fileName(folder.path(), items, PacketFormat::Binary);
    ClientDataSet processo;
    processo.loadFromFile(processFile);
    processo.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);

    const QString exported = folder.filePath(QStringLiteral("itens.csv"));
    QElapsedTimer timer;
    timer.start();
    if (!SpreadsheetFile::exportItems(processo, exported, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    out << "itens: " << items << "; exportar: " << timer.elapsed() << " ms, " << QFileInfo(exported).size() / 1048576
        << " MiB\n";

    const QString filled = folder.filePath(QStringLiteral("preenchida.csv"));
    if (!fill(exported, filled))
        return 2;
    // The same items with their brands and prices as a workbook.
    QString workbook;
    if (items <= 200000) {
        QList<ProposalSheet::Entry> entries;
        QList<ProposalSheet::Problem> problems;
        if (!SpreadsheetFile::read(filled, items, entries, problems, &error))
            return 2;
        ProposalImport::apply(processo, ProposalImport::plan(processo, true, entries));
        workbook = folder.filePath(QStringLiteral("preenchida.xlsx"));
        const qint64 before = statusKb("VmRSS");
        timer.restart();
        if (!SpreadsheetFile::exportItems(processo, workbook, &error)) {
            QTextStream(stderr) << error << '\n';
            return 2;
        }
        out << "exportar XLSX: " << timer.elapsed() << " ms, " << QFileInfo(workbook).size() / 1024
            << " KiB, pico de memória até " << (statusKb("VmHWM") - before) / 1024 << " MiB acima do que havia\n";
    }
    processo.close();
    // Blank lines (CR LF), then the header and one row.
    const QString blank = folder.filePath(QStringLiteral("em-branco.csv"));
    {
        QFile file(blank);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        const QByteArray lines = QByteArray(1024 * 1024 / 2, '\r').replace("\r", "\r\n");
        for (int i = 0; i < blankMib; ++i)
            file.write(lines);
        file.write("Lote;Item;Valor unit\xC3\xA1rio\r\n1;1;2,5\r\n");
    }

    int status = 0;
    QList<std::pair<QString, QString>> sheets {{QStringLiteral("planilha preenchida"), filled},
                                               {QStringLiteral("linhas em branco"), blank}};
    if (!workbook.isEmpty())
        sheets.append({QStringLiteral("pasta de trabalho preenchida (XLSX)"), workbook});
    for (const auto& [title, sheet] : sheets) {
        out << title << ":\n";
        out.flush();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--importar"), processFile, sheet});
        child.waitForFinished(-1);
        status = qMax(status, child.exitCode());
    }
    return status;
}
