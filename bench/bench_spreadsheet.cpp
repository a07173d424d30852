// The items' spreadsheet with a large process: export to a file, then import of the same
// spreadsheet with a price on every row (read, judged, recorded), as "Exportar planilha..." and
// "Importar planilha..." or velq-pacote planilha / propor do.
//   bench_spreadsheet [ITENS]     (default 100000; lot mode, lots of 50)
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
    timer.start();
    if (!SpreadsheetFile::exportItems(processo, exported, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const qint64 exportMs = timer.elapsed();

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
        if (filled.size() > 1) {
            filled.last()[7] = QStringLiteral("Marca %1").arg(filled.size());
            filled.last()[9] = QStringLiteral("1.234,56");
        }
    }
    const QString filledName = folder.filePath(QStringLiteral("preenchida.csv"));
    QFile filledFile(filledName);
    if (!filledFile.open(QIODevice::WriteOnly) || filledFile.write(SpreadsheetText::write(filled)) < 0)
        return 2;
    filledFile.close();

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

    out << "itens: " << items << ", planilha: " << QFileInfo(exported).size() / 1024 << " KB\n"
        << "exportar: " << exportMs << " ms\n"
        << "importar: " << importMs << " ms (ler " << readMs << " ms, conferir " << planMs << " ms, gravar "
        << importMs - readMs - planMs << " ms), " << plan.proposals.size() << " propostas, " << problems.size() << " + "
        << plan.problems.size() << " linhas recusadas\n";
    return problems.isEmpty() && plan.problems.isEmpty() ? 0 : 1;
}
