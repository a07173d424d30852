// The typed work kept outside the window: the recovery journal of the open file, offered back when the same file
// is opened again after the program ended without "Encerrar".

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "app/TrabalhoGuardado.h"
#include "data/ClientDataSet.h"
#include "platform/Clock.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"
#include "proposal/RecoveryJournal.h"

#include <QFileInfo>
#include <QLockFile>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;
namespace Diario = RecoveryJournal;

// Fills origem from the arguments and the purpose chosen in the window, then asks Trabalho to
// reserve the file for it. On false the reason has already been shown, so the caller has only to
// give up the opening; origem is filled in either case.
bool TFRM_VELQPropostas::reservaArquivo(const QString& arquivo, bool processo, const QString& fornecedor,
                                        const QString& nome, bool modoLote, Diario::Origin& origem,
                                        TravaDoArquivo& trava)
{
    origem.file = QFileInfo(arquivo).absoluteFilePath();
    origem.purpose = ui->CMB_Finalidade->currentIndex() == 1 ? PR::Purpose::Licitacao : PR::Purpose::Cotacao;
    origem.proposalFile = !processo;
    origem.supplierNumber = fornecedor;
    origem.supplierName = nome;
    origem.lotMode = modoLote;
    // The stamp comes before the reservation because reserva() receives the origin as it stands
    // here; the hash is left to completaOrigem().
    Diario::stampFile(origem);
    QString mensagem;
    if (!Trabalho->reserva(origem, trava, mensagem)) {
        ExibeMensagem(mensagem, false, QStringLiteral("ERR"));
        return false;
    }
    return true;
}

// Lot and item are read from the current record of CDS_Processo, so the caller must stand on the
// item that valores belongs to; the spreadsheet import moves with setRecNo before each call.
void TFRM_VELQPropostas::registraNoDiario(const Regras::Values& valores)
{
    Diario::Entry entrada;
    entrada.lot = CDS_Processo->fieldByName(PR::NRO_LOTE).asInteger();
    entrada.item = CDS_Processo->fieldByName(PR::NRO_ITEM).asInteger();
    entrada.values = valores;
    entrada.recordedAt = Clock::currentDateTime();
    // Asked before registra(), since a failed call may change the answer. A failure is announced
    // only if everything was still being kept until then, so typing on does not bring up the same
    // warning at each item.
    const bool guardava = Trabalho->guardaTudo();
    if (!Trabalho->registra(entrada) && guardava)
        ExibeMensagem(QStringLiteral("A proposta foi registrada, mas não pôde ser guardada para recuperação:\n%1\n"
                                     "As propostas seguintes também não serão guardadas: grave-as com \"Encerrar\" "
                                     "assim que puder.")
                          .arg(Trabalho->erro()),
                      false, QStringLiteral("ADV"));
}

// Decides what becomes of a journal found for the file just opened: an empty one is removed, an
// accepted one is replayed, and one that is unreadable, refused or declined is set aside.
void TFRM_VELQPropostas::ofereceRecuperacao()
{
    const QString caminho = Trabalho->caminhoDiario();
    Diario::Contents conteudo;
    QString erro;
    if (!QFileInfo::exists(caminho)) {
        // Another supplier's work on this file is theirs: said, and left where it is.
        if (!Diario::journalOfAnotherSupplier(Trabalho->origem(), conteudo).isEmpty()) {
            const Regras::Message outro = Diario::refusal(conteudo, Trabalho->origem());
            ExibeMensagem(outro.text, outro.question, outro.kind);
        }
        return;
    }
    // Only a journal to judge waits for the file's hash.
    if (!Trabalho->completaOrigem(erro)) {
        ExibeMensagem(erro, false, QStringLiteral("ERR"));
        return;
    }
    const Diario::Origin& origem = Trabalho->origem();
    Regras::Message recusa;
    // A reading error takes the form of a refusal, so that it shares the path below: shown to the
    // user, then set aside.
    if (!Diario::read(caminho, conteudo, erro))
        recusa = {erro, QStringLiteral("ADV")};
    else if (conteudo.entries.isEmpty()) {
        Trabalho->remove();
        return;
    } else {
        recusa = Diario::refusal(conteudo, origem);
    }
    if (recusa.isEmpty()) {
        const Regras::Message oferta = Diario::offer(conteudo);
        if (ExibeMensagem(oferta.text, oferta.question, oferta.kind)) {
            recuperaPropostas(conteudo);
            // Leaving here skips setAside(): the accepted journal has been handed to Trabalho to
            // go on with.
            return;
        }
    } else {
        ExibeMensagem(recusa.text, recusa.question, recusa.kind);
    }
    // Not replayed: kept aside under another name, and the work typed from now on has a journal of its own.
    if (Diario::setAside(caminho, erro).isEmpty())
        ExibeMensagem(erro, false, QStringLiteral("ERR"));
}

// The entries may belong to any lot while the dataset is filtered to one, so the replay runs
// inside percorreTodosOsItens, which lifts the filter and stops the panels from following the
// moves.
void TFRM_VELQPropostas::recuperaPropostas(const Diario::Contents& conteudo)
{
    Diario::Replay recuperacao;
    percorreTodosOsItens([&] { recuperacao = Diario::replay(*CDS_Processo, conteudo.entries); });
    Trabalho->continua(conteudo);
    // Only after the filter and the current item are back, because the total counts the items in
    // view and the panel shows the current one.
    if (recuperacao.recovered)
        MostraPropostasRegistradas();
    if (const QString problema = Diario::replayProblem(recuperacao, int(conteudo.entries.size())); !problema.isEmpty())
        ExibeMensagem(problema, false, QStringLiteral("ADV"));
}

// Counts the journals that can be read and hold at least one entry; unreadable or empty ones are
// passed over without a message. The result is empty when none is left.
QString TFRM_VELQPropostas::avisoDeRecuperacao()
{
    int arquivos = 0;
    for (const QString& caminho : Diario::journals()) {
        Diario::Contents conteudo;
        QString erro;
        if (caminho.endsWith(QStringLiteral(".diario")) && Diario::read(caminho, conteudo, erro)
            && !conteudo.entries.isEmpty())
            ++arquivos;
    }
    if (!arquivos)
        return {};
    return arquivos == 1 ? QStringLiteral("Há propostas digitadas e não gravadas de 1 arquivo: para recuperá-las, abra "
                                          "de novo o mesmo arquivo, com a mesma finalidade e o mesmo fornecedor.")
                         : QStringLiteral("Há propostas digitadas e não gravadas de %1 arquivos: para recuperá-las, "
                                          "abra de novo cada arquivo, com a mesma finalidade e o mesmo fornecedor.")
                               .arg(arquivos);
}

void TFRM_VELQPropostas::AvisaRecuperacao()
{
    if (const QString aviso = avisoDeRecuperacao(); !aviso.isEmpty())
        ui->RCH_Objeto->setPlainText(aviso);
}
