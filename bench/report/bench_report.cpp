// The proposal report of a 5,000-item bidding process, grouped by lot: laid out and written to
// PDF. Prints the seconds of each stage, the pages and pages per second, and the ratio to the
// goal of 5 s for the whole run.

#include "report/ReportPainter.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"
#include "proposal/ProposalRules.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// With 250 items in each lot, the 5000 items make 20 lots.
constexpr int ItemCount = 5000;
constexpr int ItemsPerLot = 250;
constexpr double GoalSeconds = 5.0;

// Builds an empty data set in memory with the fields that fill() sets by name; a name changed here
// must change there too. The number in each tuple is the width of a string field and stays 0 for
// the other types.
void define(ClientDataSet& ds)
{
    const QList<std::tuple<const char*, FieldType, int>> fields = {{"DES_TIPOENTIDADE", FieldType::String, 100},
                                                                   {"DES_MUNICIPIO", FieldType::String, 60},
                                                                   {"NRO_CGC", FieldType::String, 14},
                                                                   {"ANO_EXERCICIO", FieldType::Integer, 0},
                                                                   {"IDT_TIPOAPURACAO", FieldType::String, 1},
                                                                   {"DES_TIPOAPURACAO", FieldType::String, 60},
                                                                   {"DES_OBJETO", FieldType::Memo, 0},
                                                                   {"NRO_PROCESSO", FieldType::Integer, 0},
                                                                   {"DAT_PROCESSO", FieldType::DateTime, 0},
                                                                   {"DES_MODALIDADE", FieldType::String, 60},
                                                                   {"SEQ_MODALIDADELICITACAO", FieldType::Integer, 0},
                                                                   {"DAT_ENTREGA", FieldType::DateTime, 0},
                                                                   {"DAT_ABERTURADOC", FieldType::DateTime, 0},
                                                                   {"DAT_ABERTURAPROP", FieldType::DateTime, 0},
                                                                   {"NRO_FORNECEDOR", FieldType::String, 14},
                                                                   {"DES_NOME", FieldType::String, 100},
                                                                   {"NRO_LOTE", FieldType::Integer, 0},
                                                                   {"DES_LOTE", FieldType::String, 100},
                                                                   {"NRO_ITEM", FieldType::Integer, 0},
                                                                   {"COD_PRODUTO", FieldType::Integer, 0},
                                                                   {"DES_PRODUTO", FieldType::String, 100},
                                                                   {"COD_UNIDADEMEDIDA", FieldType::Integer, 0},
                                                                   {"DES_UNIDADEMEDIDA", FieldType::String, 20},
                                                                   {"DES_ESPECIFICACAO", FieldType::Memo, 0},
                                                                   {"QTD_PRODUTO", FieldType::Float, 0},
                                                                   {"DES_MARCA", FieldType::String, 100},
                                                                   {"QTD_PROPOSTA", FieldType::Float, 0},
                                                                   {"VLR_PROPOSTA", FieldType::Currency, 0},
                                                                   {"VLR_TOTALPROPOSTA", FieldType::Currency, 0}};
    for (const auto& [name, type, size] : fields) {
        ds.addFieldDef(QLatin1String(name), type, size);
    }
    // Lot first, then item, so that the records of one lot are adjacent, as a report grouped by
    // lot needs.
    ds.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    ds.createDataSet();
}

// Every value comes from the item number or is a constant, with no randomness and no current date,
// so each run lays out the same report and the times can be compared.
void fill(ClientDataSet& ds)
{
    // The three helpers look the field up by name and write to the current record, so they must be
    // called between append() and post().
    const auto text = [&](QLatin1StringView name, const QString& value) { ds.fieldByName(name).setAsString(value); };
    const auto integer = [&](QLatin1StringView name, qint64 value) { ds.fieldByName(name).setAsInteger(value); };
    const auto real = [&](QLatin1StringView name, double value) { ds.fieldByName(name).setAsFloat(value); };
    // A fixed moment in UTC, so the printed dates depend on neither the day nor the time zone of
    // the machine.
    const QDateTime when(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC);
    for (int i = 1; i <= ItemCount; ++i) {
        // Subtracting 1 before the division keeps the last item of a lot in its lot: item 250
        // gives lot 1, item 251 gives lot 2 and item 5000 gives lot 20.
        const int lote = (i - 1) / ItemsPerLot + 1;
        // Runs from 1 to 97: item 96 gives 97 and item 97 starts again at 1. It therefore stays
        // below the 100 put in QTD_PRODUTO.
        const double quantidade = 1 + i % 97;
        // Scatters the prices below 1000 with four decimals: item 1 gives 0.7919 and item 2000
        // gives 583.8. The largest product, 5000 × 7919 = 39,595,000, still fits in an int, which
        // a much larger ItemCount would not.
        const double valor = 0.0001 * (i * 7919 % 10000000);
        ds.append();
        // The data of the process and of the supplier are repeated in every record, since the data
        // set is one flat table.
        text("DES_TIPOENTIDADE"_L1, QStringLiteral("PREFEITURA MUNICIPAL DE VALE VERDE"));
        text("DES_MUNICIPIO"_L1, QStringLiteral("Vale Verde"));
        text("NRO_CGC"_L1, QStringLiteral("12345678000195"));
        integer("ANO_EXERCICIO"_L1, 2026);
        text("IDT_TIPOAPURACAO"_L1, QStringLiteral("4"));
        text("DES_TIPOAPURACAO"_L1, QStringLiteral("MENOR PREÇO POR LOTE"));
        text("DES_OBJETO"_L1, QStringLiteral("Registro de preços para aquisição de materiais diversos."));
        integer("NRO_PROCESSO"_L1, 45);
        ds.fieldByName(QStringLiteral("DAT_PROCESSO")).setAsDateTime(when);
        text("DES_MODALIDADE"_L1, QStringLiteral("PREGÃO PRESENCIAL"));
        integer("SEQ_MODALIDADELICITACAO"_L1, 7);
        ds.fieldByName(QStringLiteral("DAT_ENTREGA")).setAsDateTime(when);
        ds.fieldByName(QStringLiteral("DAT_ABERTURADOC")).setAsDateTime(when);
        text("NRO_FORNECEDOR"_L1, QStringLiteral("11222333000181"));
        text("DES_NOME"_L1, QStringLiteral("COMERCIAL VALE VERDE LTDA"));
        integer("NRO_LOTE"_L1, lote);
        text("DES_LOTE"_L1, QStringLiteral("LOTE %1 - MATERIAIS").arg(lote));
        // Item numbers go on across the lots and do not start again at 1, so lot 2 begins with
        // item 251.
        integer("NRO_ITEM"_L1, i);
        integer("COD_PRODUTO"_L1, 100000 + i);
        // Every third item gets a long name and every fifth a specification four sentences long,
        // so the layout meets rows with different amounts of text; item 15 has both.
        text("DES_PRODUTO"_L1,
             i % 3 == 0 ? QStringLiteral("PAPEL SULFITE BRANCO A4 75 G/M2 CAIXA COM DEZ RESMAS DE "
                                         "QUINHENTAS FOLHAS CADA, ITEM %1")
                              .arg(i)
                        : QStringLiteral("CANETA ESFEROGRÁFICA AZUL, ITEM %1").arg(i));
        integer("COD_UNIDADEMEDIDA"_L1, 1);
        text("DES_UNIDADEMEDIDA"_L1, QStringLiteral("UN"));
        text("DES_ESPECIFICACAO"_L1,
             i % 5 == 0 ? QStringLiteral("Corpo transparente, ponta média, tinta à base de óleo. ").repeated(4)
                        : QStringLiteral("Conforme termo de referência."));
        real("QTD_PRODUTO"_L1, 100);
        text("DES_MARCA"_L1, QStringLiteral("MARCA %1").arg(i % 13));
        real("QTD_PROPOSTA"_L1, quantidade);
        real("VLR_PROPOSTA"_L1, valor);
        // Uses the program's own rounding rule, so the total agrees with what the application
        // would compute from the same quantity and price. For item 1 that is 2 × 0.7919, or 1.5838
        // before rounding.
        real("VLR_TOTALPROPOSTA"_L1, ProposalRules::roundedTotal(quantidade, valor));
        ds.post();
    }
    // Leaves the data set on its first record, as the loop ends on the last one added.
    ds.first();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is built, so this must come
    // before it. The offscreen plugin lets the benchmark run without a display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    // The sample data is built before the clock starts, so it counts in none of the stages.
    ClientDataSet processo;
    define(processo);
    fill(processo);

    // Removed together with the PDF when main returns, so the size of the file has to be read
    // before then.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench_report.pdf"));

    // Started once and never restarted: each stage is the reading at its end minus the stages
    // before it. Readings of 0.4, 1.6 and 3.0 s give 0.4 s for the copy, 1.2 s for the layout and
    // 1.4 s for the PDF.
    QElapsedTimer clock;
    clock.start();
    // The construction of the report is timed as part of the copy stage.
    TQRP_Propostas report;
    report.loadProcess(processo,
                       {1, QStringLiteral("PREFEITURA MUNICIPAL DE VALE VERDE"), QStringLiteral("Vale Verde"),
                        QStringLiteral("12.345.678/0001-95"), QStringLiteral(" MENOR PREÇO POR LOTE")});
    const double copySeconds = clock.nsecsElapsed() / 1e9;
    // The layout is complete before any PDF is written, which is what lets the two be timed apart.
    const ReportDocument document = report.prepare();
    const double layoutSeconds = clock.nsecsElapsed() / 1e9 - copySeconds;
    QString error;
    // Without a PDF the figures would mean nothing, so the run ends with status 1 and prints none.
    if (!ReportPainter::writePdf(document, pdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double totalSeconds = clock.nsecsElapsed() / 1e9;
    const double pdfSeconds = totalSeconds - copySeconds - layoutSeconds;

    std::printf("items: %d, pages: %d, PDF bytes: %lld\n", ItemCount, document.pageCount(),
                static_cast<long long>(QFileInfo(pdf).size()));
    std::printf("copy into CDS_Relatorio: %.3f s\n", copySeconds);
    std::printf("layout: %.3f s\n", layoutSeconds);
    std::printf("PDF: %.3f s\n", pdfSeconds);
    // Both rates use the whole time, copy included. A ratio below 1 is within the goal: 3 s
    // against 5 s prints 0.60. Missing the goal shows just in this line, as the exit status stays
    // 0.
    std::printf("total: %.3f s (%.1f pages/s); goal %.1f s, ratio %.2f\n", totalSeconds,
                document.pageCount() / totalSeconds, GoalSeconds, totalSeconds / GoalSeconds);
    return 0;
}
