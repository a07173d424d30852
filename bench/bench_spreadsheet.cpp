// The items' spreadsheet with a large process: export to a file, then import of the same
// spreadsheet with a price on every row (read, judged, recorded), as "Exportar planilha..." and
// "Importar planilha..." or velq-pacote planilha / propor do; as text (.csv), then as a workbook
// (.xlsx) of the items with their prices. Peak memory of each step above what the process held before it.
//   bench_spreadsheet [ITENS]     (default 100000; lot mode, lots of 50)
#include "bench/MemoryUse.h"
#include "bench/ProcessGenerator.h"
#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalImport.h"
#include "proposal/SpreadsheetFile.h"
#include "proposal/SpreadsheetText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Starts a step: the peak resident memory is set back to what is resident now.
qint64 startStep()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS");
}

QString peakAbove(qint64 before)
{
    return QStringLiteral("pico +%1 MB").arg((statusKb("VmHWM") - before) / 1024);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);
    QTemporaryDir folder;
    QString error;
    if (!ProcessGenerator::write(folder.path(), items, PacketFormat::Binary, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    ClientDataSet processo;
    processo.loadFromFile(ProcessGenerator::fileName(folder.path(), items, PacketFormat::Binary));
    processo.setIndexFieldNames(QString::fromLatin1(ProcessRecord::INDEX_PROCESSO));

    const QString exported = folder.filePath(QStringLiteral("itens.csv"));
    QElapsedTimer timer;
    qint64 before = startStep();
    timer.start();
    if (!SpreadsheetFile::exportItems(processo, exported, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const qint64 exportMs = timer.elapsed();
    const QString exportPeak = peakAbove(before);

    // The spreadsheet filled in: a brand and a price on every row.
    QFile file(exported);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QList<SpreadsheetText::Row> rows;
    if (!SpreadsheetText::read(file.readAll(), rows, &error))
        return 2;
    QList<QStringList> filled;
    for (const SpreadsheetText::Row& row : rows) {
        filled << row.cells;
        if (filled.size() > 1 && filled.last().size() > 9) {
            filled.last()[7] = QStringLiteral("Marca %1").arg(filled.size());
            filled.last()[9] = QStringLiteral("1.234,56");
        }
    }
    const QString filledName = folder.filePath(QStringLiteral("preenchida.csv"));
    QFile filledFile(filledName);
    if (!filledFile.open(QIODevice::WriteOnly) || filledFile.write(SpreadsheetText::write(filled)) < 0)
        return 2;
    filledFile.close();

    before = startStep();
    timer.restart();
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    if (!SpreadsheetFile::read(filledName, processo.recordCount(), entries, problems, &error))
        return 2;
    const qint64 readMs = timer.elapsed();
    const ProposalImport::Plan plan = ProposalImport::plan(processo, true, entries);
    const qint64 planMs = timer.elapsed() - readMs;
    ProposalImport::apply(processo, plan);
    const qint64 importMs = timer.elapsed();

    const QString importPeak = peakAbove(before);

    out << "itens: " << items << "\n"
        << "CSV, " << QFileInfo(exported).size() / 1024 << " KB\n"
        << "  exportar: " << exportMs << " ms, " << exportPeak << "\n"
        << "  importar: " << importMs << " ms (ler " << readMs << " ms, conferir " << planMs << " ms, gravar "
        << importMs - readMs - planMs << " ms), " << importPeak << ", " << plan.proposals.size() << " propostas, "
        << problems.size() << " + " << plan.problems.size() << " linhas recusadas\n";
    const bool csvClean = problems.isEmpty() && plan.problems.isEmpty();

    // The same items, now with their brands and prices, as a workbook.
    const QString workbook = folder.filePath(QStringLiteral("itens.xlsx"));
    before = startStep();
    timer.restart();
    if (!SpreadsheetFile::exportItems(processo, workbook, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const qint64 xlsxExportMs = timer.elapsed();
    const QString xlsxExportPeak = peakAbove(before);
    before = startStep();
    timer.restart();
    if (!SpreadsheetFile::read(workbook, processo.recordCount(), entries, problems, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const qint64 xlsxReadMs = timer.elapsed();
    const ProposalImport::Plan xlsxPlan = ProposalImport::plan(processo, true, entries);
    const qint64 xlsxPlanMs = timer.elapsed() - xlsxReadMs;
    const QString xlsxImportPeak = peakAbove(before);
    out << "XLSX, " << QFileInfo(workbook).size() / 1024 << " KB\n"
        << "  exportar: " << xlsxExportMs << " ms, " << xlsxExportPeak << "\n"
        << "  importar: " << xlsxReadMs + xlsxPlanMs << " ms (ler " << xlsxReadMs << " ms, conferir " << xlsxPlanMs
        << " ms), " << xlsxImportPeak << ", " << xlsxPlan.proposals.size() << " propostas, " << problems.size() << " + "
        << xlsxPlan.problems.size() << " linhas recusadas\n";
    return csvClean && problems.isEmpty() && xlsxPlan.problems.isEmpty() ? 0 : 1;
}
