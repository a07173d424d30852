#include "WindowTest.h"
#include "support/FullDisk.h"
#include "support/ModalResponder.h"
#include "support/OwnDataFolder.h"
#include "support/ProcessFiles.h"
#include "support/WindowDriver.h"

#include "app/FimDeSessao.h"
#include "app/TrabalhoGuardado.h"
#include "app/UNT_VELQPropostas.h"
#include "platform/Clock.h"
#include "proposal/RecoveryJournal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>

#include <chrono>
#include <future>
#include <memory>

namespace {

const QString Cnpj = QStringLiteral("11222333000181");
const QString Nome = QStringLiteral("Papelaria Sapucaí Ltda");

struct Proposta
{
    int lote;
    int item;
    int linha; // of the item in the item grid once its lot is chosen
    int linhaLote; // of the lot in the lot grid (lot mode)
    QString marca;
    QString valor;
};

// Three proposals of each fixture, in the order they are typed; in lot mode the first and all three leave every lot
// whole, so that "Encerrar" writes at once.
const QList<Proposta> PropostasPorLote {{2, 4, 0, 1, QStringLiteral("Marca A"), QStringLiteral("2,5")},
                                        {12, 5, 0, 2, QStringLiteral("Marca B"), QStringLiteral("0,345")},
                                        {12, 6, 1, 2, QStringLiteral("Marca C"), QStringLiteral("1234,56")}};
const QList<Proposta> PropostasPorItem {{1, 1, 0, 0, QStringLiteral("Marca A"), QStringLiteral("2,5")},
                                        {1, 2, 1, 0, QStringLiteral("Marca B"), QStringLiteral("0,345")},
                                        {2, 4, 3, 0, QStringLiteral("Marca C"), QStringLiteral("1234,56")}};

// The session manager of a log-off, as the window is handed it.
struct SessaoDeTeste final : FimDeSessao
{
    bool permite = true;
    bool cancelada = false;
    bool permitePerguntar() override { return permite; }
    void cancela() override { cancelada = true; }
};

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Typed proposals survive the end of the window that did not write them: the next opening of the same file by the
// same supplier offers them back, and the proposal file comes out as if nothing had happened; one window per file
// and supplier.
class TestWindowRecuperacao : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void offeredBackAndWrittenAsTyped_data();
    void offeredBackAndWrittenAsTyped();
    void reopenedProposalFileToo();
    void cancelSetsTheJournalAside();
    void startUpSaysWhatWaits();
    void journalGoesWithTheWork();
    void failedCloseKeepsTheJournal();
    void journalThatCannotBeWrittenIsSaid();
    void gravarDoesNotWaitForTheFileHash();
    void sessionEnd_data();
    void sessionEnd();
    void oneWindowPerFileAndSupplier();
    void lockLeftWithThisProgramsNumber();
    void killedProgramLosesNoRecordedProposal_data();
    void killedProgramLosesNoRecordedProposal();

private:
    QString processo(const QString& fixture, const QString& pasta = QString());
    void abre(const QString& caminho, const QList<ModalResponder::Answer>& depois = {});
    // A new window, driven by outra, opens caminho for that supplier; the box it shows is answered Ok.
    void abreNaOutraJanela(WindowDriver& outra, const QString& caminho, int identificacao, const QString& numero,
                           const QString& nome);
    void digita(const QList<Proposta>& propostas, bool porLote);
    // The proposal file of the uncrashed typing of those proposals, in a folder of its own, and the running total
    // shown before "Encerrar"; then a new window.
    QByteArray semQueda(const QString& fixture, const QList<Proposta>& propostas, bool porLote,
                        QString* total = nullptr);
    QStringList diarios() const;

    QTemporaryDir m_dados;
};

void TestWindowRecuperacao::initTestCase()
{
    // The journals and locks of this test, shared with the program it starts, never the user's.
    useOwnDataFolder(m_dados.path());
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 30)));
}

void TestWindowRecuperacao::init()
{
    QDir(RecoveryJournal::folder()).removeRecursively();
    preparaJanela();
}

QString TestWindowRecuperacao::processo(const QString& fixture, const QString& pasta)
{
    const QString destino = m_pasta->filePath(pasta);
    QDir().mkpath(destino);
    return ProcessFiles::copyFixture(destino, fixture);
}

void TestWindowRecuperacao::abre(const QString& caminho, const QList<ModalResponder::Answer>& depois)
{
    m_driver->choose(m_driver->find<QComboBox>("CMB_Finalidade"), 0);
    m_driver->confirmSupplier(1, Cnpj, Nome);
    m_respostas->expect(ModalResponder::openFile(caminho));
    for (const ModalResponder::Answer& resposta : depois)
        m_respostas->expect(resposta);
    m_driver->click(m_driver->button("BBT_Arquivo"));
    QVERIFY(!m_respostas->pending());
}

void TestWindowRecuperacao::abreNaOutraJanela(WindowDriver& outra, const QString& caminho, int identificacao,
                                              const QString& numero, const QString& nome)
{
    QVERIFY(outra.showNewWindow());
    outra.choose(outra.find<QComboBox>("CMB_Finalidade"), 0);
    outra.confirmSupplier(identificacao, numero, nome);
    m_respostas->expect(ModalResponder::openFile(caminho));
    m_respostas->expect(ModalResponder::ok());
    outra.click(outra.button("BBT_Arquivo"));
}

void TestWindowRecuperacao::digita(const QList<Proposta>& propostas, bool porLote)
{
    for (const Proposta& p : propostas) {
        if (porLote)
            m_driver->clickRow(m_driver->find<DBGrid>("DBG_Lote"), p.linhaLote);
        m_driver->clickRow(m_driver->find<DBGrid>("DBG_Item"), p.linha);
        m_driver->recordItem(p.marca, QString(), p.valor);
    }
}

QByteArray TestWindowRecuperacao::semQueda(const QString& fixture, const QList<Proposta>& propostas, bool porLote,
                                           QString* total)
{
    const QString arquivo = processo(fixture, QStringLiteral("sem-queda"));
    abre(arquivo);
    digita(propostas, porLote);
    if (porLote)
        m_driver->clickRow(m_driver->find<DBGrid>("DBG_Lote"), 2);
    if (total)
        *total = m_driver->find<QLabel>("PNL_ValorTotal")->text();
    m_respostas->takeLog();
    m_driver->close(porLote ? 1 : 2);
    m_respostas->takeLog();
    const QDir pasta = QFileInfo(arquivo).dir();
    const QStringList escritos = pasta.entryList({QStringLiteral("*.PRO")});
    if (escritos.size() != 1)
        return {};
    const QByteArray escrito = bytes(pasta.filePath(escritos.constFirst()));
    if (!m_driver->showNewWindow())
        return {};
    return escrito;
}

QStringList TestWindowRecuperacao::diarios() const
{
    return QDir(RecoveryJournal::folder())
        .entryList({QStringLiteral("*.diario"), QStringLiteral("*.guardado")}, QDir::Files, QDir::Name);
}

void TestWindowRecuperacao::offeredBackAndWrittenAsTyped_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("porLote");
    QTest::newRow("lot mode") << "processos/CP_000123_2026.KRD" << true;
    QTest::newRow("item mode") << "processos/CP_000124_2026.KRD" << false;
}

// A window that ends without "Encerrar" (here destroyed, as a crash leaves it): the next opening of the file asks
// first, and Ok brings back every proposal, the total, and at "Encerrar" the same bytes as an uncrashed typing.
void TestWindowRecuperacao::offeredBackAndWrittenAsTyped()
{
    QFETCH(QString, fixture);
    QFETCH(bool, porLote);
    const QList<Proposta>& propostas = porLote ? PropostasPorLote : PropostasPorItem;
    QString total;
    const QByteArray esperado = semQueda(fixture, propostas, porLote, &total);
    QVERIFY(!esperado.isEmpty());
    QVERIFY(diarios().isEmpty());

    const QString arquivo = processo(fixture);
    abre(arquivo);
    digita(propostas, porLote);
    QCOMPARE(diarios().size(), 1);
    QVERIFY(m_driver->showNewWindow());
    m_respostas->takeLog();

    abre(arquivo, {ModalResponder::ok()});
    QCOMPARE(m_respostas->takeLog().last(),
             Con
                 + QStringLiteral("Há 3 propostas digitadas em 04/03/2026 17:05 que não foram gravadas no arquivo "
                                  "de propostas.\nDeseja recuperá-las?"));
    QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
    if (porLote)
        m_driver->clickRow(m_driver->find<DBGrid>("DBG_Lote"), 2);
    QCOMPARE(m_driver->find<QLabel>("PNL_ValorTotal")->text(), total);
    m_driver->close(porLote ? 1 : 2);
    const QString nome = QStringLiteral("CP_%1_2026_%2.PRO").arg(fixture.mid(13, 6), Cnpj);
    QCOMPARE(bytes(QDir(m_pasta->path()).filePath(nome)), esperado);
    QVERIFY2(diarios().isEmpty(), qPrintable(diarios().join(u' ')));
}

// Work typed on a proposal file reopened with "Abrir Propostas" comes back the same way, with the file's supplier.
void TestWindowRecuperacao::reopenedProposalFileToo()
{
    const QString fixture = QStringLiteral("propostas/CP_000124_2026_52998224725.PRO");
    const auto abrePropostas = [&](const QString& caminho, const QList<ModalResponder::Answer>& depois) {
        m_driver->choose(m_driver->find<QComboBox>("CMB_Finalidade"), 0);
        m_respostas->expect(ModalResponder::openFile(caminho));
        for (const ModalResponder::Answer& resposta : depois)
            m_respostas->expect(resposta);
        m_driver->click(m_driver->button("BBT_Proposta"));
        QVERIFY(!m_respostas->pending());
    };
    const auto encerra = [&](const QString& caminho) {
        m_driver->close(1);
        m_respostas->takeLog();
        return bytes(caminho);
    };

    const QString semQueda = processo(fixture, QStringLiteral("sem-queda"));
    abrePropostas(semQueda, {});
    digita(PropostasPorItem.mid(1, 2), false);
    const QByteArray esperado = encerra(semQueda);
    QVERIFY(!esperado.isEmpty());
    QVERIFY(m_driver->showNewWindow());

    const QString arquivo = processo(fixture);
    abrePropostas(arquivo, {});
    digita(PropostasPorItem.mid(1, 2), false);
    QVERIFY(m_driver->showNewWindow());
    m_respostas->takeLog();
    abrePropostas(arquivo, {ModalResponder::ok()});
    QCOMPARE(m_respostas->takeLog().last(),
             Con
                 + QStringLiteral("Há 2 propostas digitadas em 04/03/2026 17:05 que não foram gravadas no arquivo "
                                  "de propostas.\nDeseja recuperá-las?"));
    QCOMPARE(encerra(arquivo), esperado);
    QVERIFY(diarios().isEmpty());
}

void TestWindowRecuperacao::cancelSetsTheJournalAside()
{
    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    // The total of the second proposal alone, typed on a copy and discarded.
    abre(processo(QStringLiteral("processos/CP_000124_2026.KRD"), QStringLiteral("copia")));
    digita(PropostasPorItem.mid(1, 1), false);
    const QString soASegunda = m_driver->find<QLabel>("PNL_ValorTotal")->text();
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(m_driver->button("BBT_Limpar"));
    QVERIFY(diarios().isEmpty());
    QVERIFY(m_driver->showNewWindow());
    abre(arquivo);
    digita(PropostasPorItem.mid(0, 1), false);
    QVERIFY(m_driver->showNewWindow());
    abre(arquivo, {ModalResponder::cancelar()});
    QCOMPARE(m_driver->find<QLabel>("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    QVERIFY(!m_driver->button("BBT_Encerrar")->isEnabled());
    const QStringList guardados = diarios();
    QCOMPARE(guardados.size(), 1);
    QVERIFY2(guardados.constFirst().endsWith(QStringLiteral("-20260304-170530.guardado")), qPrintable(guardados[0]));

    // Typing again starts a journal of its own; the one set aside is never offered again.
    digita(PropostasPorItem.mid(1, 1), false);
    QCOMPARE(diarios().size(), 2);
    QVERIFY(m_driver->showNewWindow());
    m_respostas->takeLog();
    abre(arquivo, {ModalResponder::ok()});
    QVERIFY(m_respostas->takeLog().last().startsWith(Con + QStringLiteral("Há 1 proposta digitada")));
    QCOMPARE(m_driver->find<QLabel>("PNL_ValorTotal")->text(), soASegunda);
}

// At start-up with no file given (what main() does), the object's box says that typed work waits, and how to get it.
void TestWindowRecuperacao::startUpSaysWhatWaits()
{
    m_driver->window()->AvisaRecuperacao();
    QCOMPARE(m_driver->find<QTextEdit>("RCH_Objeto")->toPlainText(), QString());
    abre(processo(QStringLiteral("processos/CP_000124_2026.KRD")));
    digita(PropostasPorItem.mid(0, 1), false);
    QVERIFY(m_driver->showNewWindow());
    m_driver->window()->AvisaRecuperacao();
    QCOMPARE(m_driver->find<QTextEdit>("RCH_Objeto")->toPlainText(),
             QStringLiteral("Há propostas digitadas e não gravadas de 1 arquivo: para recuperá-las, abra de novo o "
                            "mesmo arquivo, com a mesma finalidade e o mesmo fornecedor."));
}

// The journal lives as long as the work not yet written: "Encerrar" and a confirmed discard ("Limpar", closing,
// another opening) remove it; a discard the user declines keeps it.
void TestWindowRecuperacao::journalGoesWithTheWork()
{
    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    abre(arquivo);
    QVERIFY(diarios().isEmpty()); // nothing typed, nothing kept
    digita(PropostasPorItem.mid(0, 1), false);
    QCOMPARE(diarios().size(), 1);

    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(m_driver->button("BBT_Limpar"));
    QCOMPARE(diarios().size(), 1);
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(m_driver->button("BBT_Limpar"));
    QVERIFY(diarios().isEmpty());

    abre(arquivo);
    digita(PropostasPorItem.mid(0, 1), false);
    m_respostas->expect(ModalResponder::ok());
    m_driver->window()->close();
    QVERIFY(diarios().isEmpty());
}

// A failed "Encerrar" (the disk is full) keeps the journal with the work, for the next "Encerrar" or a crash.
void TestWindowRecuperacao::failedCloseKeepsTheJournal()
{
    FullDisk disco;
    if (!disco.skipReason().isEmpty())
        QSKIP(qPrintable(disco.skipReason()));
    const QString arquivo = ProcessFiles::copyFixture(disco.path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abre(arquivo);
    digita(PropostasPorItem, false);
    QVERIFY(disco.fill());
    m_respostas->expect(ModalResponder::ok());
    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(m_driver->button("BBT_Encerrar"));
    const QStringList log = m_respostas->takeLog();
    QVERIFY2(log.last().contains(QStringLiteral("não há espaço livre no disco")), qPrintable(log.join(u'\n')));
    QCOMPARE(diarios().size(), 1);
    RecoveryJournal::Contents conteudo;
    QString erro;
    QVERIFY(RecoveryJournal::read(QDir(RecoveryJournal::folder()).filePath(diarios().constFirst()), conteudo, erro));
    QCOMPARE(conteudo.entries.size(), 3);
}

// A journal that cannot be written (here its folder is a file) is said at the first "Gravar", once; the proposals
// are recorded all the same.
void TestWindowRecuperacao::journalThatCannotBeWrittenIsSaid()
{
    const QString pasta = RecoveryJournal::folder();
    QVERIFY(QDir().mkpath(QFileInfo(pasta).absolutePath()));
    QFile tampa(pasta);
    QVERIFY(tampa.open(QIODevice::WriteOnly));
    tampa.close();
    const auto removeTampa = qScopeGuard([&] { QFile::remove(pasta); });

    abre(processo(QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    m_respostas->expect(ModalResponder::ok());
    digita(PropostasPorItem, false);
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.constFirst().startsWith(
                 Adv + QStringLiteral("A proposta foi registrada, mas não pôde ser guardada para recuperação:\n")),
             qPrintable(log.constFirst()));
    QVERIFY(log.constFirst().endsWith(QStringLiteral("As propostas seguintes também não serão guardadas: grave-as com "
                                                     "\"Encerrar\" assim que puder.")));
    QVERIFY(m_driver->find<QLabel>("PNL_ValorTotal")->text() != QStringLiteral("0,00 "));
    QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
}

// "Gravar" never waits for the hash of the opened file (here held back): the proposal is in the journal at once, and
// the hash follows as soon as it is known, before the next proposal.
void TestWindowRecuperacao::gravarDoesNotWaitForTheFileHash()
{
    std::promise<void> resumo;
    std::shared_future<void> liberado = resumo.get_future().share();
    TrabalhoGuardado::antesDoResumo = [liberado] { liberado.wait_for(std::chrono::seconds(10)); };
    bool solto = false;
    const auto solta = [&] {
        if (!std::exchange(solto, true))
            resumo.set_value();
    };
    const auto limpa = qScopeGuard([&] {
        solta();
        TrabalhoGuardado::antesDoResumo = nullptr;
    });
    const auto diario = [this] {
        RecoveryJournal::Contents conteudo;
        QString erro;
        if (diarios().size() != 1
            || !RecoveryJournal::read(QDir(RecoveryJournal::folder()).filePath(diarios().constFirst()), conteudo, erro))
            qWarning("no journal to read: %s", qPrintable(erro));
        return conteudo;
    };

    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    abre(arquivo);
    digita(PropostasPorItem.mid(0, 1), false);
    QCOMPARE(diario().entries.size(), 1);
    QCOMPARE(diario().origin.fileHash, QByteArray());

    solta();
    QByteArray hash;
    QString erro;
    QVERIFY(RecoveryJournal::fileHash(arquivo, hash, erro));
    QTRY_COMPARE(diario().origin.fileHash, hash);
    digita(PropostasPorItem.mid(1, 1), false);
    const RecoveryJournal::Contents conteudo = diario();
    QCOMPARE(conteudo.entries.size(), 2);
    QCOMPARE(conteudo.origin.fileHash, hash);
    QVERIFY(!conteudo.damaged);
}

void TestWindowRecuperacao::sessionEnd_data()
{
    QTest::addColumn<bool>("noDiario"); // the proposals typed reached the journal
    QTest::addColumn<bool>("permite"); // the session manager lets the window ask
    QTest::addColumn<int>("resposta"); // to the question about discarding: 0 none asked, 1 Ok, 2 Cancelar
    QTest::addColumn<bool>("cancelada");
    QTest::newRow("journalled: nothing asked, the session ends") << true << true << 0 << false;
    QTest::newRow("not journalled, kept: the session stays") << false << true << 2 << true;
    QTest::newRow("not journalled, discarded: the session ends") << false << true << 1 << false;
    QTest::newRow("not journalled, no asking allowed: the session stays") << false << false << 0 << true;
}

// A log-off or shutdown with typed proposals: in the journal they do not hold it up and come back at the next
// opening; only in the window (the journal's folder unusable) the user decides first, as at closing.
void TestWindowRecuperacao::sessionEnd()
{
    QFETCH(bool, noDiario);
    QFETCH(bool, permite);
    QFETCH(int, resposta);
    QFETCH(bool, cancelada);
    const QString pasta = RecoveryJournal::folder();
    QFile tampa(pasta);
    if (!noDiario) {
        QVERIFY(QDir().mkpath(QFileInfo(pasta).absolutePath()));
        QVERIFY(tampa.open(QIODevice::WriteOnly));
        tampa.close();
    }
    const auto removeTampa = qScopeGuard([&] { tampa.remove(); });
    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    abre(arquivo);
    if (!noDiario)
        m_respostas->expect(ModalResponder::ok()); // not kept for recovery: said at the first "Gravar"
    digita(PropostasPorItem.mid(0, 1), false);
    QVERIFY(!m_respostas->pending());
    m_respostas->takeLog();

    SessaoDeTeste sessao;
    sessao.permite = permite;
    if (resposta)
        m_respostas->expect(resposta == 1 ? ModalResponder::ok() : ModalResponder::cancelar());
    m_driver->window()->FimDaSessao(sessao);
    QCOMPARE(m_respostas->takeLog(), resposta ? QStringList {Descartar} : QStringList());
    QCOMPARE(sessao.cancelada, cancelada);
    if (cancelada) {
        QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
        return;
    }
    // The session goes on to end the program: the window closes without a question.
    m_driver->window()->close();
    QVERIFY(!m_driver->window()->isVisible());
    QCOMPARE(diarios().size(), noDiario ? 1 : 0);
    if (!noDiario)
        return;
    QVERIFY(m_driver->showNewWindow());
    abre(arquivo, {ModalResponder::ok()});
    QVERIFY(m_respostas->takeLog().last().startsWith(Con + QStringLiteral("Há 1 proposta digitada em ")));
    QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
}

void TestWindowRecuperacao::oneWindowPerFileAndSupplier()
{
    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    abre(arquivo);
    digita(PropostasPorItem.mid(0, 1), false);

    ModalResponder& outras = *m_respostas;
    WindowDriver outra(outras);
    abreNaOutraJanela(outra, arquivo, 1, Cnpj, Nome);
    QCOMPARE(outras.takeLog().last(),
             Err
                 + QStringLiteral("O arquivo CP_000124_2026.KRD já está aberto para o "
                                  "fornecedor 11222333000181 em outra janela do programa.\n"
                                  "Use aquela janela, ou feche-a e abra o arquivo de novo."));
    QVERIFY(!outra.find<QWidget>("PNL_Grid")->isEnabled());

    // Another supplier may open the same file; the first window's work is not offered to it, and is told.
    m_respostas->takeLog();
    abreNaOutraJanela(outra, arquivo, 0, QStringLiteral("52998224725"), QStringLiteral("Fulano"));
    QVERIFY2(outras.takeLog().last().startsWith(
                 Adv
                 + QStringLiteral("A proposta digitada em 04/03/2026 17:05 no arquivo CP_000124_2026.KRD é do "
                                  "fornecedor 11222333000181, não do fornecedor 52998224725")),
             qPrintable(outras.log().join(u'\n')));
    QVERIFY(outra.find<QWidget>("PNL_Grid")->isEnabled());
}

// A program killed and started again may get its old process number back (Windows hands it out again at once): the
// lock it left names this very program, which holds no such lock, and must not keep the supplier out of the file.
void TestWindowRecuperacao::lockLeftWithThisProgramsNumber()
{
    const QString arquivo = processo(QStringLiteral("processos/CP_000124_2026.KRD"));
    const QString caminho = RecoveryJournal::lockPath(arquivo, Cnpj);
    QVERIFY(QDir().mkpath(QFileInfo(caminho).absolutePath()));
    QByteArray deixada;
    {
        QLockFile trava(caminho);
        QVERIFY(trava.tryLock(0));
        QFile arquivoDaTrava(caminho);
        QVERIFY(arquivoDaTrava.open(QIODevice::ReadOnly));
        deixada = arquivoDaTrava.readAll();
    }
    QFile sobra(caminho);
    QVERIFY(sobra.open(QIODevice::WriteOnly));
    QCOMPARE(sobra.write(deixada), deixada.size());
    sobra.close();

    abre(arquivo);
    QVERIFY(m_driver->find<QWidget>("PNL_Grid")->isEnabled());

    // The lock is this window's now: a second window of this program is still kept out.
    ModalResponder& outras = *m_respostas;
    WindowDriver outra(outras);
    abreNaOutraJanela(outra, arquivo, 1, Cnpj, Nome);
    QVERIFY(outras.takeLog().last().contains(QStringLiteral("já está aberto para o fornecedor")));
    QVERIFY(!outra.find<QWidget>("PNL_Grid")->isEnabled());
}

void TestWindowRecuperacao::killedProgramLosesNoRecordedProposal_data()
{
    QTest::addColumn<int>("digitadas"); // steps "gravar" of the script
    QTest::addColumn<int>("parada"); // 0: killed once the script is done; N: killed inside the N-th "Gravar"
    QTest::addColumn<int>("oferecidas");
    QTest::addColumn<bool>("semResumo"); // the file's hash held back: never in the journal
    QTest::newRow("killed after three proposals") << 3 << 0 << 3 << false;
    QTest::newRow("killed inside Gravar, the proposal in the journal") << 3 << 3 << 3 << false;
    QTest::newRow("killed inside the first Gravar, the proposal in the journal") << 3 << 1 << 1 << false;
    QTest::newRow("killed before any proposal") << 0 << 0 << 0 << false;
    QTest::newRow("killed before the file's hash was in the journal") << 3 << 0 << 3 << true;
}

// The real program, started on its own, types proposals and is killed (SIGKILL; TerminateProcess on Windows) at
// several points; a new window on the same file offers exactly what was recorded, and after Ok and "Encerrar" the
// proposal file has the bytes of a typing that was never interrupted.
void TestWindowRecuperacao::killedProgramLosesNoRecordedProposal()
{
    QFETCH(int, digitadas);
    QFETCH(int, parada);
    QFETCH(int, oferecidas);
    QFETCH(bool, semResumo);
    const QString fixture = QStringLiteral("processos/CP_000123_2026.KRD");
    const QList<Proposta> feitas = PropostasPorLote.mid(0, oferecidas);
    const QByteArray esperado = oferecidas ? semQueda(fixture, feitas, true) : QByteArray();
    QVERIFY(!oferecidas || !esperado.isEmpty());

    const QString arquivo = processo(fixture);
    QString roteiro = QStringLiteral("finalidade\t0\nfornecedor\t1\t%1\t%2\n").arg(Cnpj, Nome);
    if (semResumo)
        roteiro += QStringLiteral("segurar-resumo\n");
    roteiro += QStringLiteral("abrir\t%1\n").arg(arquivo);
    if (parada)
        roteiro += QStringLiteral("parar\t%1\n").arg(parada);
    for (const Proposta& p : PropostasPorLote.mid(0, digitadas))
        roteiro += QStringLiteral("gravar\t%1\t%2\t%3\t\t%4\n").arg(p.lote).arg(p.item).arg(p.marca, p.valor);
    QFile script(m_pasta->filePath(QStringLiteral("roteiro.txt")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(roteiro.toUtf8());
    script.close();

    QProcess programa;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    programa.setProcessEnvironment(ambiente);
    programa.start(QStringLiteral(VELQ_PROGRAM), {QStringLiteral("--roteiro-de-teste"), script.fileName()});
    QVERIFY2(programa.waitForStarted(), qPrintable(programa.errorString()));
    const QByteArray marca = parada ? QByteArrayLiteral("parado ") + QByteArray::number(parada) : "pronto";
    QByteArray saida;
    QTRY_VERIFY2_WITH_TIMEOUT((saida += programa.readAllStandardOutput()).contains(marca), saida.constData(), 120000);
    // While the program runs, this window is refused the same file and supplier.
    m_respostas->takeLog();
    abre(arquivo, {ModalResponder::ok()});
    QCOMPARE(
        m_respostas->takeLog().last(),
        Err
            + QStringLiteral("O arquivo CP_000123_2026.KRD já está aberto para o fornecedor 11222333000181 em "
                             "outra janela do programa.\nUse aquela janela, ou feche-a e abra o arquivo de novo."));
    QVERIFY(m_driver->showNewWindow());

    programa.kill();
    QVERIFY(programa.waitForFinished());
    QCOMPARE(programa.exitStatus(), QProcess::CrashExit);

    // The killed program's lock is stale: this window opens the file at once.
    m_respostas->takeLog();
    if (!oferecidas) {
        abre(arquivo);
        QVERIFY(m_respostas->takeLog().filter(Con).isEmpty());
        return;
    }
    abre(arquivo, {ModalResponder::ok()});
    const QStringList log = m_respostas->takeLog();
    const QString oferta = oferecidas == 1 ? QStringLiteral("Há 1 proposta digitada em ")
                                           : QStringLiteral("Há %1 propostas digitadas em ").arg(oferecidas);
    QVERIFY2(log.last().startsWith(Con + oferta), qPrintable(log.join(u'\n')));
    if (semResumo)
        QVERIFY2(log.last().contains(QStringLiteral("\nDo arquivo, só o tamanho e a data foram conferidos.\n")),
                 qPrintable(log.last()));
    m_driver->close(1);
    const QString nome = QStringLiteral("CP_000123_2026_%1.PRO").arg(Cnpj);
    QCOMPARE(bytes(QDir(m_pasta->path()).filePath(nome)), esperado);
    QVERIFY(diarios().isEmpty());
}

VELQ_WINDOW_TEST_MAIN(TestWindowRecuperacao)
#include "tst_window_recuperacao.moc"
