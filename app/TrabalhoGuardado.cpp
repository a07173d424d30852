#include "app/TrabalhoGuardado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <chrono>

TrabalhoGuardado::TrabalhoGuardado() = default;
TrabalhoGuardado::~TrabalhoGuardado()
{
    if (m_hash.valid())
        m_hash.wait();
}

bool TrabalhoGuardado::reserva(const RecoveryJournal::Origin& origem, TravaDoArquivo& trava, QString& mensagem) const
{
    trava.reset();
    const QString caminho = RecoveryJournal::lockPath(origem.file, origem.supplierNumber);
    if (m_trava && m_trava->fileName() == caminho)
        return true;
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    TravaDoArquivo nova = tentaTravar(caminho);
    if (nova->isLocked()) {
        trava = std::move(nova);
        return true;
    }
    if (nova->error() != QLockFile::LockFailedError) {
        // A data folder that cannot hold the lock does not keep the supplier from working: the journal's first
        // append then says that the work is not kept.
        trava = std::move(nova);
        return true;
    }
    mensagem = QStringLiteral("O arquivo %1 já está aberto para o fornecedor %2 em outra janela do programa.\n"
                              "Use aquela janela, ou feche-a e abra o arquivo de novo.")
                   .arg(QFileInfo(origem.file).fileName(), origem.supplierNumber);
    return false;
}

void TrabalhoGuardado::comeca(const RecoveryJournal::Origin& origem, TravaDoArquivo trava)
{
    m_diario.close();
    if (trava)
        m_trava = std::move(trava);
    m_origem = origem;
    m_completo = true;
    m_resumoNoDiario = true;
    m_guardados = 0;
    m_erro.clear();
    m_erroResumo.clear();
    m_hash = std::async(std::launch::async, [this, geracao = ++m_geracao, arquivo = origem.file] {
        if (antesDoResumo)
            antesDoResumo();
        Hash h;
        if (!RecoveryJournal::fileHash(arquivo, h.hash, h.erro))
            h.hash.clear();
        QMetaObject::invokeMethod(
            &m_resumoPronto, [this, geracao] { guardaResumo(geracao); }, Qt::QueuedConnection);
        return h;
    });
}

bool TrabalhoGuardado::resumoPronto()
{
    if (m_hash.valid() && m_hash.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const Hash h = m_hash.get();
        m_origem.fileHash = h.hash;
        m_erroResumo = h.erro;
    }
    return !m_origem.fileHash.isEmpty();
}

bool TrabalhoGuardado::completaOrigem(QString& erro)
{
    if (m_hash.valid())
        m_hash.wait();
    resumoPronto();
    erro = m_erroResumo;
    return !m_origem.fileHash.isEmpty();
}

void TrabalhoGuardado::guardaResumo(int geracao)
{
    if (geracao != m_geracao || !m_hash.valid())
        return;
    m_hash.wait(); // the thread that said so is returning
    if (!resumoPronto() || !m_diario.isStarted() || m_resumoNoDiario || !m_completo)
        return;
    // On the disk now rather than with the next proposal, which may come much later; a failure here is tried again
    // with the next proposal, whose failure the window tells.
    m_resumoNoDiario = m_diario.appendFileHash(m_origem.fileHash);
}

void TrabalhoGuardado::solta()
{
    m_diario.close();
    m_trava.reset();
    ++m_geracao;
    if (m_hash.valid())
        m_hash.wait();
    m_hash = {};
    m_origem = {};
    m_completo = true;
}

QString TrabalhoGuardado::caminhoDiario() const
{
    return m_origem.file.isEmpty() ? QString() : RecoveryJournal::journalPath(m_origem);
}

bool TrabalhoGuardado::registra(const RecoveryJournal::Entry& entrada)
{
    if (!m_completo)
        return false;
    // The hash goes into the origin when it is known by the first proposal, else right before the first proposal
    // that finds it known (unless the hashing thread's word wrote it first).
    resumoPronto();
    bool guardado = true;
    if (!m_diario.isStarted()) {
        guardado = m_diario.start(caminhoDiario(), m_origem);
        if (guardado && m_diario.startedNew())
            m_resumoNoDiario = !m_origem.fileHash.isEmpty();
    }
    if (guardado && !m_resumoNoDiario && !m_origem.fileHash.isEmpty())
        guardado = m_resumoNoDiario = m_diario.appendFileHash(m_origem.fileHash);
    if (!guardado || !m_diario.append(entrada)) {
        m_erro = m_diario.errorString();
        m_completo = false;
        return false;
    }
    ++m_guardados;
    if (aposGuardar)
        aposGuardar(m_guardados);
    return true;
}

void TrabalhoGuardado::remove()
{
    m_diario.close();
    if (!m_origem.file.isEmpty())
        QFile::remove(caminhoDiario());
    m_completo = true;
}

bool TrabalhoGuardado::continua(const RecoveryJournal::Contents& conteudo)
{
    m_resumoNoDiario = !conteudo.origin.fileHash.isEmpty();
    if (conteudo.damaged) {
        QFile diario(caminhoDiario());
        if (!diario.resize(conteudo.validSize)) {
            m_erro = diario.errorString();
            m_completo = false;
            return false;
        }
    }
    return true;
}
