/*
 * Prepares and checks the surroundings of a window test. preparaJanela() makes a temporary folder,
 * then the responder, then the driver built on it and a shown window; encerraJanela() takes them
 * down in reverse and fails the test on dialogs still expected or logged as unexpected. The
 * remaining functions build expected messages, list the lots and compare the written proposal
 * file, where an empty text from a comparison means no difference.
 */
#include "WindowTest.h"

#include <QRegularExpression>

QString gravado(const QString& nome)
{
    return QStringLiteral("O arquivo\n%1\nfoi gravado com êxito.\nO programa será encerrado.").arg(nome);
}

QString lotesIncompletos(const QString& lotes, bool varios)
{
    // The lot list brings its own closing dash: "0003-" gives "no lote -0003- sem propostas".
    return QStringLiteral("Atenção! Existem itens %1%2 sem propostas e o encerramento não será realizado.")
        .arg(varios ? QStringLiteral("nos lotes -") : QStringLiteral("no lote -"), lotes);
}

void WindowTest::preparaJanela()
{
    m_pastaInicial = QDir::currentPath();
    m_pasta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pasta->isValid());
    m_respostas = std::make_unique<ModalResponder>();
    m_driver = std::make_unique<WindowDriver>(*m_respostas);
    QVERIFY(m_driver->showNewWindow());
}

void WindowTest::encerraJanela()
{
    m_driver.reset();
    if (m_respostas) {
        QVERIFY2(!m_respostas->pending(), "a dialog the test expected never opened");
        const QStringList inesperados = m_respostas->log().filter(QRegularExpression(QStringLiteral("^! ")));
        QVERIFY2(inesperados.isEmpty(), qPrintable(inesperados.join(u'\n')));
    }
    m_respostas.reset();
    // Left before the temporary folder is deleted, so that the process does not stay in a folder
    // that is gone.
    QDir::setCurrent(m_pastaInicial);
    m_pasta.reset();
}

QStringList WindowTest::lotes()
{
    QStringList lista;
    ClientDataSet* lote = dataSet("CDS_Lote");
    if (!lote->isActive())
        return lista;
    for (int linha = 0; linha < lote->recordCount(); ++linha)
        lista << lote->valueAt(linha, 0).toString() + u' ' + lote->valueAt(linha, 1).toString();
    return lista;
}

void WindowTest::confereGravado(const QString& nome, const QString& processo,
                                const QHash<int, ProcessFiles::Proposal>& propostas)
{
    const QString arquivo = QDir(m_pasta->path()).filePath(nome);
    const QString diferenca
        = ProcessFiles::compareProposalFile(arquivo, processo, CnpjValido, NomeFornecedor, propostas);
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    // The proposals went into the versions the supplier's pass made.
    const QString historia
        = ProcessFiles::compareStoredHistory(arquivo, processo, ProcessFiles::rowsInItemOrder(processo));
    QVERIFY2(historia.isEmpty(), qPrintable(historia));
}
