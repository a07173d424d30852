#pragma once

#include "platform/DurableAppendFile.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// The recovery journal: the proposals typed on one file (opened for one purpose, by one supplier) that "Encerrar"
// has not yet written, appended durably as they are recorded, so that a crash, a power cut or a forced shutdown
// loses none of them. It lives in the user's own data folder, never beside the process file.
//
// Layout: "VELQJRNL", the format (4 bytes, little-endian), then records, each its payload's length and CRC-32
// (4 bytes each, little-endian) and the payload (compact JSON, UTF-8). The first record names the origin; each
// other one holds one recorded proposal, its numbers as the bits of the doubles stored, or (once, format 2) the hash
// of the origin's file when the journal was started before the hash was known. A record cut by a power cut or
// changed on the disk fails its length or checksum: it and everything after it are dropped, never read as another
// value. Format 1 (the origin always with its hash) is read as well.
namespace RecoveryJournal {

inline constexpr quint32 FORMAT = 2;

// The file the work started from and whose work it is.
struct Origin
{
    QString file; // absolute path of the process file, or of the proposal file reopened
    QByteArray fileHash; // SHA-1 of its bytes when it was opened, hex: tells a changed file; empty until known
    // Its size and last change when it was opened: what tells a changed file when the hash never reached the journal.
    qint64 fileSize = -1;
    QDateTime fileModified;
    ProcessRecord::Purpose purpose = ProcessRecord::Purpose::Cotacao;
    bool proposalFile = false; // opened with "Abrir Propostas"
    QString supplierNumber;
    QString supplierName;
    bool lotMode = false;
};

// One recorded proposal: the item by lot and number, the values the recording rules stored.
struct Entry
{
    qint64 lot = 0;
    qint64 item = 0;
    ProposalRules::Values values;
    QDateTime recordedAt;
};

struct Contents
{
    quint32 format = 0;
    Origin origin;
    QList<Entry> entries;
    bool damaged = false; // a torn or damaged tail was dropped
    qint64 validSize = 0; // bytes up to the end of the last sound record
    QDateTime lastRecorded() const; // of the last entry; invalid without entries
};

// The folder of the journals and locks: the program's own folder in the user's local data
// (%LOCALAPPDATA%\VELQRegistraPropostas\recuperacao on Windows, ~/.local/share/VELQRegistraPropostas/recuperacao
// elsewhere), whatever program asks (the window or velq-pacote).
QString folder();
// The journal of the work on origin's file, for its purpose and supplier.
QString journalPath(const Origin& origin);
// The lock that keeps one window per file and supplier.
QString lockPath(const QString& file, const QString& supplierNumber);
// Journals in the folder, active (.diario) and set aside (.guardado), oldest first.
QStringList journals();
// Notes the size and the last change of origin's file as it is now (left unknown when it cannot be read).
void stampFile(Origin& origin);
// SHA-1 of the file's bytes, hex (a changed file is what it tells; it reads 90 MB several times faster than SHA-256);
// false with the reason in error.
[[nodiscard]] bool fileHash(const QString& path, QByteArray& hash, QString& error);

// Reads a journal; false with a Portuguese reason in error for a file that cannot be read, is no journal, has a
// damaged origin or was written by a newer format (contents.format then tells which).
[[nodiscard]] bool read(const QString& path, Contents& contents, QString& error);

// An active journal of another supplier's work on the same file and purpose; empty when there is none.
QString journalOfAnotherSupplier(const Origin& opened, Contents& contents);

// Why the journal's proposals cannot be replayed on the file as opened now (another supplier, the file changed
// since: another hash, or, for a journal that holds no hash, another size or last change); empty when they can.
ProposalRules::Message refusal(const Contents& contents, const Origin& opened);
// What a journal without the hash of its file says of a file judged the same by refusal(); empty with the hash.
QString contentNotChecked(const Contents& contents);
// The question that offers the journal's proposals back ("CON", with Cancelar), with contentNotChecked().
ProposalRules::Message offer(const Contents& contents);
// Renames the journal aside (".guardado", with the moment), so that it is no longer offered and a new work on the
// same file starts a journal of its own; the new path, or empty with the reason in error.
QString setAside(const QString& path, QString& error);

struct Replay
{
    int recovered = 0;
    int refused = 0; // no such item, or refused by the checks of "Gravar"
};
// Records the entries into processo (which shows every item: no filter) in the order they were recorded, each
// through the checks of "Gravar" on its item and stored with the values the rules stored then, so that the records
// and the proposal file "Encerrar" writes come out as the typing left them. Moves processo.
Replay replay(ClientDataSet& processo, const QList<Entry>& entries);
// "N de M propostas do diário ... não foram recuperadas."; empty when none was refused.
QString replayProblem(const Replay& replayed, int entries);

// Appends to one journal; the origin is written when the journal is new.
class Writer
{
public:
    [[nodiscard]] bool start(const QString& path, const Origin& origin);
    [[nodiscard]] bool append(const Entry& entry); // on the disk when it returns true
    // The hash of the origin's file, for a journal started without it; on the disk when it returns true.
    [[nodiscard]] bool appendFileHash(const QByteArray& hash);
    bool isStarted() const { return m_file.isOpen(); }
    bool startedNew() const { return m_new; } // start() wrote the origin
    void close() { m_file.close(); }
    QString errorString() const { return m_errorString; }

private:
    bool appendRecord(const QByteArray& payload);

    DurableAppendFile m_file;
    QString m_errorString;
    bool m_new = false;
};

// A record as stored: length, checksum, payload. For tests that build torn journals.
QByteArray frame(const QByteArray& payload);
QByteArray header(quint32 format = FORMAT); // "VELQJRNL" and the format

} // namespace RecoveryJournal
