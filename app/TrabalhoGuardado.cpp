#include "app/TrabalhoGuardado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

TrabalhoGuardado::TrabalhoGuardado() = default;
TrabalhoGuardado::~TrabalhoGuardado()
{
    if (m_hash.valid())
        m_hash.wait();
}

bool TrabalhoGuardado::reserva(const RecoveryJournal::Origin& origem, std::unique_ptr<QLockFile>& trava,
                               QString& mensagem) const
{
    trava.reset();
    const QString caminho = RecoveryJournal::lockPath(origem.file, origem.supplierNumber);
    if (m_trava && m_trava->fileName() == caminho)
        return true;
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    auto nova = std::make_unique<QLockFile>(caminho);
    // Only a lock whose program is no longer running is stale (a crash, a killed program), however old it is.
    nova->setStaleLockTime(0);
    if (nova->tryLock(0)) {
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

void TrabalhoGuardado::comeca(const RecoveryJournal::Origin& origem, std::unique_ptr<QLockFile> trava)
{
    m_diario.close();
    if (trava)
        m_trava = std::move(trava);
    m_origem = origem;
    m_completo = true;
    m_guardados = 0;
    m_erro.clear();
    m_hash = std::async(std::launch::async, [arquivo = origem.file] {
        Hash h;
        if (!RecoveryJournal::fileHash(arquivo, h.hash, h.erro))
            h.hash.clear();
        return h;
    });
}

bool TrabalhoGuardado::completaOrigem(QString& erro)
{
    if (m_hash.valid()) {
        const Hash h = m_hash.get();
        m_origem.fileHash = h.hash;
        m_erro = h.erro;
    }
    erro = m_erro;
    return !m_origem.fileHash.isEmpty();
}

void TrabalhoGuardado::solta()
{
    m_diario.close();
    m_trava.reset();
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
    QString erroHash;
    if (!m_diario.isStarted() && !completaOrigem(erroHash)) {
        m_completo = false;
        return false;
    }
    if ((!m_diario.isStarted() && !m_diario.start(caminhoDiario(), m_origem)) || !m_diario.append(entrada)) {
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
