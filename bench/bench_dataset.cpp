// Growth of the dataset work that an opening does on a large process, in the worst order: items
// appended last first (each goes to the front of the index), the supplier written into every
// record, the lot dataset built. Run for 25,000, 50,000, 100,000 and 200,000 items; each doubling
// should about double the time (a ratio near 2); a ratio near 4 means the work grew with the square.
//   bench_dataset [ITENS...]
// Build with -DCMAKE_BUILD_TYPE=Release (or RelWithDebInfo) for figures worth quoting.
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "proposal/ProcessRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int ItemsPerLot = 50;

struct Phases
{
    double append = 0.0; // items appended in the worst order
    double supplier = 0.0; // the supplier written into every record
    double lots = 0.0; // the lot dataset built
    double total() const { return append + supplier + lots; }
};

// Seconds of each phase of one run over a process of the given number of items.
Phases openingWork(int items)
{
    Phases phases;
    QElapsedTimer timer;
    timer.start();
    ClientDataSet processo;
    for (const char* name : {"NRO_LOTE", "NRO_ITEM"})
        processo.addFieldDef(QString::fromLatin1(name), FieldType::Integer);
    processo.addFieldDef(QStringLiteral("DES_LOTE"), FieldType::String, 100);
    processo.addFieldDef(QStringLiteral("NRO_FORNECEDOR"), FieldType::String, 14);
    processo.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    processo.createDataSet();
    for (int i = items; i > 0; --i) {
        const int lot = (i - 1) / ItemsPerLot + 1;
        processo.append();
        processo.fieldByName(QStringLiteral("NRO_LOTE")).setAsInteger(lot);
        processo.fieldByName(QStringLiteral("NRO_ITEM")).setAsInteger(i);
        processo.fieldByName(QStringLiteral("DES_LOTE")).setAsString(QStringLiteral("LOTE %1").arg(lot));
        processo.post();
    }
    phases.append = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    processo.disableControls();
    Field& supplier = processo.fieldByName(QStringLiteral("NRO_FORNECEDOR"));
    for (processo.first(); !processo.eof(); processo.next()) {
        processo.edit();
        supplier.setAsString(QStringLiteral("11222333000181"));
        processo.post();
    }
    processo.enableControls();
    phases.supplier = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    ClientDataSet lote;
    ProcessRecord::buildLotDataSet(processo, lote);
    phases.lots = double(timer.nsecsElapsed()) / 1e9;
    if (lote.recordCount() != (items + ItemsPerLot - 1) / ItemsPerLot || processo.recordCount() != items) {
        QTextStream(stderr) << "contagem errada para " << items << " itens\n";
        std::exit(2);
    }
    return phases;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {25000, 50000, 100000, 200000};
    std::sort(sizes.begin(), sizes.end());

    QTextStream out(stdout);
    out << "itens      segundos   inserir    fornecedor lotes      razao por dobro\n";
    double previousSeconds = 0.0;
    int previousItems = 0;
    for (const int items : sizes) {
        // Best of three, so that a busy machine disturbs the figure less.
        Phases best;
        best.append = 1e300;
        for (int run = 0; run < 3; ++run) {
            const Phases phases = openingWork(items);
            if (phases.total() < best.total())
                best = phases;
        }
        out << qSetFieldWidth(10) << Qt::left << items;
        for (const double seconds : {best.total(), best.append, best.supplier, best.lots})
            out << qSetFieldWidth(0) << ' ' << qSetFieldWidth(10) << QString::number(seconds, 'f', 3);
        out << qSetFieldWidth(0);
        if (previousItems > 0 && previousSeconds > 0.0) {
            // Normalised to one doubling of the size.
            const double doublings = std::log2(double(items) / previousItems);
            out << ' ' << QString::number(std::pow(best.total() / previousSeconds, 1.0 / doublings), 'f', 2);
        }
        out << '\n';
        out.flush();
        previousSeconds = best.total();
        previousItems = items;
    }
    return 0;
}
