// The main window with a 100,000-item process file (lots of 50), driven headless by the window tests' driver:
// opening to ready (the supplier written into every record: 100,000 new versions in the change log),
// "Gravar" in lot mode and in item mode, a lot switch, and "Encerrar" up to the written file. Goals: opening under
// 0.25 s, each "Gravar" and lot switch under 30 ms, "Encerrar" under 0.5 s, the window's peak memory (from the
// opening on, the process file's making left out) under twice the written file. Every "Gravar" appends to the
// recovery journal durably (in a folder on the local disk); the replay of 3,000 journalled proposals into the
// 100,000-item file is timed in the rules alone and through the window's opening (goal under 0.5 s), and the
// journal's bytes per proposal are given. The hash of the opened file is computed aside from the opening on and no
// "Gravar" waits for it, not even the first one right after the opening (as here, not as a user types).
//   bench_app [ITENS]        (QT_QPA_PLATFORM=offscreen unless set)
#include "support/ModalResponder.h"
#include "support/WindowDriver.h"

#include "app/UNT_VELQPropostas.h"
#include "bench/MemoryUse.h"
#include "bench/ProcessGenerator.h"
#include "data/ClientDataSet.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/RecoveryJournal.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fstream>
#endif

namespace {

const QString Cnpj = QStringLiteral("11222333000181");

[[noreturn]] void fail(const QString& message)
{
    QTextStream(stderr) << "bench_app: " << message << '\n';
    std::exit(2);
}

// Runs the event loop until the condition holds (at most 30 s), so that what an action posted is done too.
void settle(const std::function<bool()>& ready = [] { return true; })
{
    QElapsedTimer limit;
    limit.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    } while (!ready() && limit.elapsed() < 30000);
    if (!ready())
        fail(QStringLiteral("the window never became ready"));
}

double milliseconds(
    const std::function<void()>& action, const std::function<bool()>& ready = [] { return true; })
{
    QElapsedTimer timer;
    timer.start();
    action();
    settle(ready);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Starts the peak-memory figure (VmHWM) afresh from what the process holds now, where the system allows it.
void resetPeakMemory()
{
#ifdef Q_OS_LINUX
    std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

struct Figures
{
    QList<double> values;
    QString summary() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("mediana %1 ms, máximo %2 ms (%3 vezes)")
            .arg(sorted.at(sorted.size() / 2), 0, 'f', 1)
            .arg(sorted.constLast(), 0, 'f', 1)
            .arg(sorted.size());
    }
    double maximum() const { return *std::max_element(values.begin(), values.end()); }
};

// A step of the driver that could not be done ends the bench: its figures would mean nothing.
void failedStep(const QString& what, const WindowDriver::CallSite& where)
{
    fail(QStringLiteral("%1 (%2:%3)").arg(what, QString::fromUtf8(where.file)).arg(where.line));
}

template<typename T>
T* need(T* found, const char* name)
{
    if (!found)
        fail(QStringLiteral("no %1").arg(QLatin1String(name)));
    return found;
}

// A fresh main window with the driver the window tests use, its dialogs answered by its own responder.
class BenchWindow
{
public:
    BenchWindow()
    {
        if (!driver.showNewWindow())
            fail(QStringLiteral("the window was not shown"));
        settle();
    }

    template<typename T>
    T* find(const char* name) const
    {
        return need(driver.find<T>(name), name);
    }
    bool visible() const { return driver.window()->isVisible(); }

    // Purpose "Processo Licitatório", the supplier confirmed, ready for "Abrir Processo".
    void confirmSupplier()
    {
        driver.choose(find<QComboBox>("CMB_Finalidade"), 1);
        driver.confirmSupplier(1, Cnpj, QStringLiteral("Fornecedor de Teste Ltda"));
        settle();
    }

    double open(const QString& path, const char* focusGrid)
    {
        DBGrid* grid = find<DBGrid>(focusGrid);
        const double time = milliseconds([&] { driver.open(find<QPushButton>("BBT_Arquivo"), path); },
                                         [grid] { return QApplication::focusWidget() == grid; });
        if (find<ClientDataSet>("CDS_Processo")->recordCount() == 0)
            fail(QStringLiteral("the file was not opened: %1").arg(responder.log().join(u'\n')));
        return time;
    }

    // Types a brand, the quantity in item mode, and a price; times only the click on "Gravar".
    double record(bool itemMode, int price)
    {
        driver.fillItem(QStringLiteral("Marca"), itemMode ? QStringLiteral("1") : QString(), QString::number(price));
        settle();
        return milliseconds([&] { driver.click(find<QPushButton>("BBT_Gravar")); });
    }

    // "Encerrar" with an Ok for each of its dialogs, timed until the window is gone; what the dialogs showed.
    double close(int dialogs, QStringList& shown)
    {
        return milliseconds([&] { shown = driver.close(dialogs); }, [this] { return !visible(); });
    }

    ModalResponder responder;
    WindowDriver driver {responder, failedStep};
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);
    // The recovery journals on the local disk (beside the working folder, not in a memory file system), apart
    // from the user's.
    QTemporaryDir dataFolder(QDir::current().filePath(QStringLiteral("bench-dados-XXXXXX")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder.path()));

    QTemporaryDir folder;
    const QString lotFile = QDir(folder.path()).filePath(QStringLiteral("PL_000045_2026.KRD"));
    const QString itemFile = QDir(folder.path()).filePath(QStringLiteral("PL_000046_2026.KRD"));
    QString error;
    if (!ProcessGenerator::build(items).write(lotFile, PacketFormat::Binary, &error)
        || !ProcessGenerator::build(items, 50, QStringLiteral("1")).write(itemFile, PacketFormat::Binary, &error))
        fail(error);
    out << "Arquivos de " << items << " itens em lotes de 50: " << QFileInfo(lotFile).size() / 1024 / 1024
        << " MB (binário)\n";
    const QString cwd = QDir::currentPath();

    // Lot mode: open, record the whole first lot, switch lots, close the work.
    Figures recordLot;
    Figures switchLot;
    double openLot = 0;
    double closeLot = 0;
    qint64 writtenSize = 0;
    qint64 windowPeakKb = 0;
    resetPeakMemory();
    const qint64 startKb = statusKb("VmRSS");
    {
        BenchWindow window;
        window.confirmSupplier();
        openLot = window.open(lotFile, "DBG_Lote");
        auto* itemGrid = window.find<DBGrid>("DBG_Item");
        window.driver.clickRow(itemGrid, 0);
        settle();
        for (int i = 0; i < 50; ++i)
            recordLot.values.append(window.record(false, 2 + i % 7));
        auto* lotGrid = window.find<DBGrid>("DBG_Lote");
        ClientDataSet* lots = window.find<ClientDataSet>("CDS_Lote");
        for (int row : {10, 500, 1999, 1000, 1, 1500}) {
            if (row >= lots->recordCount())
                continue;
            switchLot.values.append(milliseconds([&] { window.driver.clickRow(lotGrid, row); }));
        }
        QStringList shown;
        closeLot = window.close(1, shown);
        const QString written = QDir(folder.path()).filePath(QStringLiteral("PL_000045_2026_%1.PRO").arg(Cnpj));
        if (!QFileInfo::exists(written))
            fail(QStringLiteral("no proposal file: %1").arg(shown.join(u'\n')));
        writtenSize = QFileInfo(written).size();
        windowPeakKb = statusKb("VmHWM") - startKb;
    }
    QDir::setCurrent(cwd);

    // Item mode: every item in one grid, so each "Gravar" totals all of them.
    Figures recordItem;
    double openItem = 0;
    double closeItem = 0;
    {
        BenchWindow window;
        window.confirmSupplier();
        openItem = window.open(itemFile, "DBG_Item");
        window.driver.clickRow(window.find<DBGrid>("DBG_Item"), 0);
        settle();
        for (int i = 0; i < 20; ++i)
            recordItem.values.append(window.record(true, 3 + i % 5));
        QStringList shown; // "Existem itens sem propostas", then the file written: Ok to both
        closeItem = window.close(2, shown);
    }
    QDir::setCurrent(cwd);

    // Recovery: 3,000 proposals of the lot file in its journal, replayed by the rules alone, then offered back and
    // replayed by the window when the file is opened again.
    const int journalled = std::min(3000, items);
    RecoveryJournal::Origin origin;
    origin.file = QFileInfo(lotFile).absoluteFilePath();
    origin.purpose = ProcessRecord::Purpose::Licitacao;
    origin.supplierNumber = Cnpj;
    origin.supplierName = QStringLiteral("Fornecedor de Teste Ltda");
    origin.lotMode = true;
    RecoveryJournal::stampFile(origin);
    if (!RecoveryJournal::fileHash(lotFile, origin.fileHash, error))
        fail(error);
    QList<RecoveryJournal::Entry> entries;
    for (int i = 0; i < journalled; ++i) {
        RecoveryJournal::Entry entry;
        entry.lot = i / 50 + 1;
        entry.item = i % 50 + 1;
        entry.values = {QStringLiteral("Marca %1").arg(i % 13), 1, 2.0 + i % 7, 2.0 + i % 7};
        entry.recordedAt = QDateTime::currentDateTime();
        entries.append(entry);
    }
    const QString journalPath = RecoveryJournal::journalPath(origin);
    Figures durableAppend; // one proposal on the disk: what the journal adds to each "Gravar"
    {
        RecoveryJournal::Writer writer;
        if (!writer.start(journalPath, origin))
            fail(writer.errorString());
        for (const RecoveryJournal::Entry& entry : entries) {
            QElapsedTimer timer;
            timer.start();
            if (!writer.append(entry))
                fail(writer.errorString());
            durableAppend.values.append(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const qint64 journalBytes = QFileInfo(journalPath).size();
    double replayRules = 0;
    RecoveryJournal::Replay replayed;
    {
        OpeningJudgement::Opening opening = OpeningJudgement::judgeOpening(
            lotFile, origin.purpose, OpeningJudgement::Supplier::confirmed(Cnpj, origin.supplierName));
        ClientDataSet processo;
        processo.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
        processo.openPacket(std::move(opening.packet));
        replayRules = milliseconds([&] { replayed = RecoveryJournal::replay(processo, entries); });
    }
    double openRecovered = 0;
    {
        BenchWindow window;
        window.confirmSupplier();
        window.responder.expect(ModalResponder::openFile(lotFile));
        window.responder.expect(ModalResponder::ok()); // "Há 3000 propostas digitadas ...": Ok
        auto* lotGrid = window.find<DBGrid>("DBG_Lote");
        openRecovered
            = milliseconds([&] { window.driver.click(window.find<QPushButton>("BBT_Arquivo")); },
                           [&] { return !window.responder.pending() && QApplication::focusWidget() == lotGrid; });
        if (window.responder.pending() || !window.find<QPushButton>("BBT_Encerrar")->isEnabled())
            fail(QStringLiteral("the journal was not offered: %1").arg(window.responder.log().join(u'\n')));
    }
    QDir::setCurrent(cwd);

    const auto verdict
        = [](bool met) { return met ? QStringLiteral("meta atingida") : QStringLiteral("meta NÃO atingida"); };
    out << QStringLiteral("Abrir, modo por lote (até a grade pronta): %1 ms (meta < 250): %2\n")
               .arg(openLot, 0, 'f', 0)
               .arg(verdict(openLot < 250));
    out << QStringLiteral("Abrir, modo por item: %1 ms (meta < 250): %2\n")
               .arg(openItem, 0, 'f', 0)
               .arg(verdict(openItem < 250));
    out << QStringLiteral("Gravar, modo por lote: %1 (meta < 30): %2\n")
               .arg(recordLot.summary(), verdict(recordLot.maximum() < 30));
    out << QStringLiteral("Gravar, modo por item: %1 (meta < 30): %2\n")
               .arg(recordItem.summary(), verdict(recordItem.maximum() < 30));
    out << QStringLiteral("  o primeiro Gravar logo depois de abrir (começa o diário, o resumo do arquivo ainda em "
                          "cálculo): por lote %1 ms, por item %2 ms; sem ele, máximos %3 ms e %4 ms\n")
               .arg(recordLot.values.constFirst(), 0, 'f', 1)
               .arg(recordItem.values.constFirst(), 0, 'f', 1)
               .arg(*std::max_element(recordLot.values.begin() + 1, recordLot.values.end()), 0, 'f', 1)
               .arg(*std::max_element(recordItem.values.begin() + 1, recordItem.values.end()), 0, 'f', 1);
    out << QStringLiteral("Troca de lote: %1 (meta < 30): %2\n")
               .arg(switchLot.summary(), verdict(switchLot.maximum() < 30));
    out << QStringLiteral("Encerrar até o arquivo gravado, modo por lote: %1 ms (meta < 500): %2\n")
               .arg(closeLot, 0, 'f', 0)
               .arg(verdict(closeLot < 500));
    out << QStringLiteral("Encerrar até o arquivo gravado, modo por item (com a pergunta): %1 ms (meta < 500): %2\n")
               .arg(closeItem, 0, 'f', 0)
               .arg(verdict(closeItem < 500));
    out << QStringLiteral("Diário de recuperação: %1 propostas, %2 bytes, %3 bytes por proposta\n")
               .arg(journalled)
               .arg(journalBytes)
               .arg(double(journalBytes) / journalled, 0, 'f', 1);
    out << QStringLiteral("Proposta no diário, no disco (fdatasync), a parte do diário em cada Gravar: %1\n")
               .arg(durableAppend.summary());
    out << QStringLiteral(
               "Recuperar %1 propostas, só as regras: %2 ms (%3 recuperadas, %4 recusadas) (meta < 500): %5\n")
               .arg(journalled)
               .arg(replayRules, 0, 'f', 0)
               .arg(replayed.recovered)
               .arg(replayed.refused)
               .arg(verdict(replayRules < 500));
    out << QStringLiteral("Abrir com a recuperação de %1 propostas (Ok incluído): %2 ms, %3 ms além do abrir (meta < "
                          "500): %4\n")
               .arg(journalled)
               .arg(openRecovered, 0, 'f', 0)
               .arg(openRecovered - openLot, 0, 'f', 0)
               .arg(verdict(openRecovered - openLot < 500));
    if (windowPeakKb > 0)
        out << QStringLiteral("Pico de memória da janela, modo por lote: %1 MB, %2 vezes o arquivo gravado de %3 MB "
                              "(meta < 2): %4\n")
                   .arg(double(windowPeakKb) / 1024.0, 0, 'f', 1)
                   .arg(double(windowPeakKb) * 1024.0 / double(writtenSize), 0, 'f', 2)
                   .arg(double(writtenSize) / 1024.0 / 1024.0, 0, 'f', 1)
                   .arg(verdict(double(windowPeakKb) * 1024.0 < 2.0 * double(writtenSize)));
    return 0;
}
