#pragma once

#include "app/TravaDoArquivo.h"
#include "proposal/RecoveryJournal.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>

// The typed work of the file open in the window, kept safe outside it: the lock that keeps one window per file and
// supplier, and the recovery journal that every recorded proposal is appended to before "Gravar" returns.
class TrabalhoGuardado
{
public:
    TrabalhoGuardado();
    ~TrabalhoGuardado();

    // Takes the lock for origem's file and supplier before the opening changes anything: true with the lock in
    // trava (not locked when the data folder cannot hold it), or with trava null when the window holds that lock
    // already; false, with the message for the user, when another window holds it.
    bool reserva(const RecoveryJournal::Origin& origem, TravaDoArquivo& trava, QString& mensagem) const;
    // The opening went through: the work now belongs to origem, under trava (null: the lock held already); the
    // previous file's lock is released.
    void comeca(const RecoveryJournal::Origin& origem, TravaDoArquivo trava);
    // No file open any more (Limpar): the lock is released, the journal closed (and kept, if any).
    void solta();

    // The origin of the work; its file hash once completaOrigem() has returned.
    const RecoveryJournal::Origin& origem() const { return m_origem; }
    // Waits for the hash of the opened file's bytes, computed aside since the opening (a large file takes a tenth
    // of a second or more, which neither the opening nor a "Gravar" waits for: a journal started before it gets it
    // as a record of its own once it is known); false with the reason.
    bool completaOrigem(QString& erro);
    QString caminhoDiario() const;

    // Appends a recorded proposal durably; false with the reason in erro() (the proposal is still in the window).
    bool registra(const RecoveryJournal::Entry& entrada);
    // Every proposal recorded since the opening is in the journal.
    bool guardaTudo() const { return m_completo; }
    QString erro() const { return m_erro; }
    // The work is over: written by "Encerrar", or discarded by the user. The journal is removed.
    void remove();
    // The work of the journal was replayed: further proposals go after it (a damaged tail cut off first).
    bool continua(const RecoveryJournal::Contents& conteudo);

    // Test-only seams: called after each proposal is on the disk, with the count appended since the opening; called
    // on the hashing thread before it reads the file.
    static inline std::function<void(int)> aposGuardar;
    static inline std::function<void()> antesDoResumo;

private:
    bool resumoPronto();
    void guardaResumo(int geracao);

    RecoveryJournal::Origin m_origem;
    struct Hash
    {
        QByteArray hash;
        QString erro;
    };
    std::future<Hash> m_hash;
    QString m_erroResumo;
    int m_geracao = 0; // of the hashing thread: a word from one of an earlier opening is let be
    QObject m_resumoPronto; // receives, on the window's thread, the hashing thread's word that it is done
    TravaDoArquivo m_trava;
    RecoveryJournal::Writer m_diario;
    bool m_resumoNoDiario = true; // the journal on the disk, if any, holds the file's hash
    bool m_completo = true;
    int m_guardados = 0;
    QString m_erro;
};
