/*
 * Plays a tab-separated script against the live window by setting its controls and calling its own
 * click handlers, so the program's normal code does the work. The script is read up front and its
 * steps run in one go from the event loop, while a timer closes the modal boxes they open. Two
 * steps only install static hooks in TrabalhoGuardado, so they must stand before the step they are
 * to affect.
 */
#include "app/RoteiroDeTeste.h"

#include "app/TrabalhoGuardado.h"
#include "app/UNT_VELQPropostas.h"
#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "ui_UNT_VELQPropostas.h"
#include "widgets/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace PR = ProcessRecord;

namespace {

void diz(const QString& linha)
{
    std::fputs(qPrintable(linha + u'\n'), stdout);
    // Output to a pipe is buffered; without the flush, a killed program would take its last lines
    // with it.
    std::fflush(stdout);
}

// Ok for every message box the steps open.
void respondeOk()
{
    // A step that opens a modal box is blocked inside the box's own event loop, where this timer
    // still fires.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            for (auto* botao : modal->findChildren<QAbstractButton*>()) {
                if (botao->isVisible() && botao->objectName().contains(QStringLiteral("Ok"), Qt::CaseInsensitive)) {
                    botao->click();
                    return;
                }
            }
            modal->accept();
        }
    });
    timer->start(10);
}

} // namespace

class RoteiroDeTestePassos
{
public:
    static void executa(TFRM_VELQPropostas& j, const QStringList& linhas)
    {
        int gravados = 0;
        for (const QString& linha : linhas) {
            const QStringList c = linha.split(u'\t');
            if (c.at(0) == u"finalidade") {
                // Setting the index from code does not emit activated(), so the handler is called
                // by hand.
                j.ui->CMB_Finalidade->setCurrentIndex(c.at(1).toInt());
                j.CMB_FinalidadeClick();
            } else if (c.at(0) == u"fornecedor") {
                j.ui->CMB_Identificacao->setCurrentIndex(c.at(1).toInt());
                // Sets the edit mask for the chosen kind of number, so it comes before the number
                // is filled in.
                j.CMB_IdentificacaoClick();
                j.ui->MSK_CodigoNacional->setMaskedText(c.at(2));
                j.ui->EDT_NomeFornecedor->setText(c.at(3));
                j.BBT_GravarFornecedorClick();
            } else if (c.at(0) == u"abrir") {
                j.AbreArquivo(c.at(1), true);
            } else if (c.at(0) == u"gravar") {
                if (!j.ui->PNL_Lote->isHidden()) {
                    j.LoteAtivo = true;
                    j.CDS_Lote->locate(PR::NRO_LOTE, c.at(1).toInt());
                    j.filtraLoteAtual();
                    j.LoteAtivo = false;
                }
                j.CDS_Processo->locate(PR::NRO_ITEM, c.at(2).toInt());
                j.DBG_ItemEnter();
                j.ui->EDT_Marca->setText(c.at(3));
                // An empty quantity leaves the box as it is, but its tab must stay or the value
                // would shift out of field 5.
                if (!j.ui->MED_Quantidade->isHidden() && !c.at(4).isEmpty())
                    j.ui->MED_Quantidade->setText(c.at(4));
                j.ui->MED_ValorUnitario->setText(c.at(5));
                j.BBT_GravarClick();
                diz(QStringLiteral("gravado %1").arg(++gravados));
            } else if (c.at(0) == u"segurar-resumo") {
                // Runs on the hashing thread, so the window goes on working; whatever waits for
                // the hash, such as completaOrigem() or solta(), then blocks for good.
                TrabalhoGuardado::antesDoResumo = [] {
                    for (;;)
                        QThread::sleep(1);
                };
            } else if (c.at(0) == u"parar") {
                const int depois = c.at(1).toInt();
                // Called inside registra() on the window's thread, after the append. With "parar
                // 2" the first proposal passes and the second prints "parado 2" and never returns,
                // so no "gravado 2" follows.
                TrabalhoGuardado::aposGuardar = [depois](int guardados) {
                    if (guardados < depois)
                        return;
                    diz(QStringLiteral("parado %1").arg(guardados));
                    for (;;)
                        QThread::sleep(1);
                };
            }
        }
        diz(QStringLiteral("pronto"));
    }
};

bool RoteiroDeTeste::inicia(const QStringList& argumentos, TFRM_VELQPropostas& janela)
{
    const qsizetype opcao = argumentos.indexOf(QStringLiteral("--roteiro-de-teste"));
    if (opcao < 0 || opcao + 1 >= argumentos.size())
        return false;
    QFile roteiro(argumentos.at(opcao + 1));
    if (!roteiro.open(QIODevice::ReadOnly | QIODevice::Text)) {
        diz(QStringLiteral("roteiro ilegível"));
        // Still true: the arguments asked for a script, so the caller must not take them for a
        // file to open.
        return true;
    }
#ifdef Q_OS_WIN
    // No variable names the user's data folder on Windows: the test that drives the program keeps its journals and
    // locks in Qt's test mode, and the program must use the same ones.
    QStandardPaths::setTestModeEnabled(true);
#endif
    const QStringList linhas = QString::fromUtf8(roteiro.readAll()).split(u'\n', Qt::SkipEmptyParts);
    respondeOk();
    // The lines are captured by value because this function returns before the steps run.
    QTimer::singleShot(0, &janela,
                       Application::guarded([&janela, linhas] { RoteiroDeTestePassos::executa(janela, linhas); }));
    return true;
}
