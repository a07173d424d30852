/*
 * Turns typed proposals into checksummed JSON records, reads them back, and judges whether they
 * may go into the data set again. Writer::start() lays down the header and the origin of a new
 * journal, and later appends add one framed record apiece. read() walks the same frames in order,
 * stops at the first one it cannot accept and fills a Contents; refusal() and offer() word their
 * messages from it, and replay() records its entries. Journal names are hashes of the normalized
 * path, purpose and supplier, so the same work finds its journal again without an index. Payload
 * builders and parsers share JSON keys and must change together.
 */
#include "proposal/RecoveryJournal.h"

#include "data/ClientDataSet.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/SystemError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtEndian>

#include <array>
#include <bit>

namespace PR = ProcessRecord;
using ProposalRules::Message;

namespace RecoveryJournal {

namespace {

constexpr char MAGIC[] = "VELQJRNL";
// The array has nine bytes with its terminating zero; counting eight keeps that zero out of the
// file and puts the format number at offset 8.
constexpr qsizetype MAGIC_SIZE = 8;
constexpr qsizetype PREFIX_SIZE = MAGIC_SIZE + 4;
constexpr qsizetype FRAME_SIZE = 8;
// No record of ours comes near this: a length beyond it is damage, not a record to allocate for.
constexpr quint32 MAXIMUM_PAYLOAD = 1 << 20;

// The reflected CRC-32 that zip and PNG use: "123456789" gives 0xCBF43926. An empty payload gives
// 0, so eight zero bytes pass as a whole, empty record; it is the parsers in read() that stop a
// tail filled with zeros.
quint32 crc32(const QByteArray& bytes)
{
    // Built once, on the first call; entry n is the effect of shifting the byte n through the
    // polynomial bit by bit.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The word goes into the origin record and into the hash behind the journal's name, so changing it
// would leave existing journals unfound and their origins rejected by parseOrigin().
QString purposeKey(PR::Purpose purpose)
{
    return purpose == PR::Purpose::Cotacao ? QStringLiteral("cotacao") : QStringLiteral("licitacao");
}

// The same file by any spelling of its path: absolute, and on Windows in one case.
QString fileKey(const QString& file)
{
    // cleanPath() folds "." and "..", so "/a/x/../b" and "/a/b" give one key. Symbolic links are
    // not resolved: a file reached through a link has a key of its own.
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
#ifdef Q_OS_WIN
    return path.toLower();
#else
    return path;
#endif
}

// The line break between the parts keeps {"ab", "c"} and {"a", "bc"} apart. The first 32 hex
// digits are 128 bits of the SHA-256, and being plain hex they fit a file name whatever the parts
// contain.
QString keyOf(const QStringList& parts)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString when(const QDateTime& moment)
{
    return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), moment.toLocalTime());
}

// An invalid moment becomes an empty text, which parses back as invalid, so "not known" survives
// the journal. Milliseconds are kept because refusal() compares the file's last change for
// equality.
QString momentText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QByteArray originPayload(const Origin& o)
{
    QJsonObject json;
    json.insert(QStringLiteral("arquivo"), o.file);
    // Empty while the hash is still unknown; read() takes that emptiness as leave to accept a
    // separate hash record later.
    json.insert(QStringLiteral("hash"), QString::fromLatin1(o.fileHash));
    json.insert(QStringLiteral("tamanho"), o.fileSize);
    json.insert(QStringLiteral("modificado"), momentText(o.fileModified));
    json.insert(QStringLiteral("finalidade"), purposeKey(o.purpose));
    json.insert(QStringLiteral("propostas"), o.proposalFile);
    json.insert(QStringLiteral("fornecedor"), o.supplierNumber);
    json.insert(QStringLiteral("nome"), o.supplierName);
    json.insert(QStringLiteral("modo"), o.lotMode ? QStringLiteral("lote") : QStringLiteral("item"));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// Purpose, file and supplier are required, since without them the proposals belong to no known
// work; the other fields fall back to defaults. A false return can leave o partly filled.
bool parseOrigin(const QByteArray& payload, Origin& o)
{
    const QJsonObject json = QJsonDocument::fromJson(payload).object();
    const QString purpose = json.value(QStringLiteral("finalidade")).toString();
    // Text that is not a JSON object yields an empty object and is rejected here as well.
    if (json.isEmpty() || (purpose != u"cotacao" && purpose != u"licitacao"))
        return false;
    o.file = json.value(QStringLiteral("arquivo")).toString();
    o.fileHash = json.value(QStringLiteral("hash")).toString().toLatin1();
    // A missing size reads as -1, the same "unknown" that stampFile() notes, so refusal() will not
    // take it for a match.
    o.fileSize = json.value(QStringLiteral("tamanho")).toInteger(-1);
    o.fileModified = QDateTime::fromString(json.value(QStringLiteral("modificado")).toString(), Qt::ISODateWithMs);
    o.purpose = purpose == u"cotacao" ? PR::Purpose::Cotacao : PR::Purpose::Licitacao;
    o.proposalFile = json.value(QStringLiteral("propostas")).toBool();
    o.supplierNumber = json.value(QStringLiteral("fornecedor")).toString();
    o.supplierName = json.value(QStringLiteral("nome")).toString();
    o.lotMode = json.value(QStringLiteral("modo")).toString() == u"lote";
    return !o.file.isEmpty() && !o.supplierNumber.isEmpty();
}

QByteArray fileHashPayload(const QByteArray& hash)
{
    QJsonObject json;
    json.insert(QStringLiteral("hash"), QString::fromLatin1(hash));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool parseFileHash(const QByteArray& payload, QByteArray& hash)
{
    const QJsonObject json = QJsonDocument::fromJson(payload).object();
    // Exactly one key tells this record from a proposal. On failure hash stays untouched, which
    // matters because read() passes the origin's own field.
    if (json.size() != 1 || json.value(QStringLiteral("hash")).toString().isEmpty())
        return false;
    hash = json.value(QStringLiteral("hash")).toString().toLatin1();
    return true;
}

// A double as the 16 hex digits of its bits: it comes back bit for bit, the sign of a zero included.
QString bitsOf(double value)
{
    // 1.0 becomes "3ff0000000000000". Zero would print as a single "0", so it is padded to the 16
    // digits that valueOf() insists on.
    return QString::number(std::bit_cast<quint64>(value), 16).rightJustified(16, u'0');
}

bool valueOf(const QJsonValue& json, double& value)
{
    bool ok = false;
    const quint64 bits = json.toString().toULongLong(&ok, 16);
    value = std::bit_cast<double>(bits);
    // A shortened text such as "3ff" is valid hex but would be quite another double, hence the
    // check on the length. value is written even when the result is false.
    return ok && json.toString().size() == 16;
}

QByteArray entryPayload(const Entry& e)
{
    QJsonObject json;
    json.insert(QStringLiteral("lote"), e.lot);
    json.insert(QStringLiteral("item"), e.item);
    json.insert(QStringLiteral("marca"), e.values.brand);
    json.insert(QStringLiteral("quantidade"), bitsOf(e.values.quantity));
    json.insert(QStringLiteral("valor"), bitsOf(e.values.unitPrice));
    json.insert(QStringLiteral("total"), bitsOf(e.values.total));
    json.insert(QStringLiteral("em"), momentText(e.recordedAt));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool parseEntry(const QByteArray& payload, Entry& e)
{
    const QJsonObject json = QJsonDocument::fromJson(payload).object();
    // A record lacking one of these keys is no proposal; read() then tries it as a file hash. A
    // key added here would make the proposals in existing journals unreadable.
    for (const char* key : {"lote", "item", "marca", "quantidade", "valor", "total", "em"}) {
        if (!json.contains(QLatin1String(key)))
            return false;
    }
    e.lot = json.value(QStringLiteral("lote")).toInteger();
    e.item = json.value(QStringLiteral("item")).toInteger();
    e.values.brand = json.value(QStringLiteral("marca")).toString();
    e.recordedAt = QDateTime::fromString(json.value(QStringLiteral("em")).toString(), Qt::ISODateWithMs);
    return valueOf(json.value(QStringLiteral("quantidade")), e.values.quantity)
        && valueOf(json.value(QStringLiteral("valor")), e.values.unitPrice)
        && valueOf(json.value(QStringLiteral("total")), e.values.total) && e.recordedAt.isValid();
}

// The next record's payload at offset; false at the end or at a record cut or damaged.
bool nextRecord(const QByteArray& bytes, qsizetype& offset, QByteArray& payload)
{
    // A clean end and a cut frame both return false; read() tells them apart by comparing the
    // offset with the size of the file.
    if (bytes.size() - offset < FRAME_SIZE)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + offset);
    const quint32 checksum = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
    // Checked before the payload is copied, because mid() would quietly return fewer bytes than
    // the length asks for. The subtraction cannot go below zero after the test above.
    if (length > MAXIMUM_PAYLOAD || bytes.size() - offset - FRAME_SIZE < qsizetype(length))
        return false;
    payload = bytes.mid(offset + FRAME_SIZE, length);
    if (crc32(payload) != checksum)
        return false;
    // Moves only past a record whose checksum holds, so after a failure offset still marks where
    // the bad record starts. A 100-byte payload at offset 12 moves it to 120.
    offset += FRAME_SIZE + length;
    return true;
}

} // namespace

// The last entry in file order, which is not the latest moment if the clock was set back in
// between.
QDateTime Contents::lastRecorded() const
{
    return entries.isEmpty() ? QDateTime() : entries.constLast().recordedAt;
}

QString folder()
{
    // The generic location carries no application name, so programs with different names reach the
    // same folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/VELQRegistraPropostas/recuperacao");
}

QString journalPath(const Origin& origin)
{
    return folder() + u'/' + keyOf({fileKey(origin.file), purposeKey(origin.purpose), origin.supplierNumber})
        + QStringLiteral(".diario");
}

// The purpose is left out of the key, unlike in journalPath(): work on one file for either purpose
// by the same supplier shares one lock.
QString lockPath(const QString& file, const QString& supplierNumber)
{
    return folder() + u'/' + keyOf({fileKey(file), supplierNumber}) + QStringLiteral(".trava");
}

QStringList journals()
{
    QDir dir(folder());
    // QDir::Time puts the newest first, so Reversed gives the oldest first. A folder that does not
    // exist yet gives an empty list.
    const QStringList names = dir.entryList({QStringLiteral("*.diario"), QStringLiteral("*.guardado")}, QDir::Files,
                                            QDir::Time | QDir::Reversed);
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

// For a missing file the size is -1 and the moment invalid, which refusal() counts as a change
// when the journal holds no hash.
void stampFile(Origin& origin)
{
    const QFileInfo info(origin.file);
    origin.fileSize = info.exists() ? info.size() : -1;
    origin.fileModified = info.exists() ? info.lastModified().toUTC() : QDateTime();
}

bool fileHash(const QString& path, QByteArray& hash, QString& error)
{
    QFile file(path);
    QCryptographicHash sha(QCryptographicHash::Sha1);
    // addData() reads the device to its end in pieces, so a large file is not held in memory, and
    // a read error partway also fails. hash is assigned only on success.
    if (!file.open(QIODevice::ReadOnly) || !sha.addData(&file)) {
        error = QStringLiteral("Arquivo \"%1\": %2.").arg(QDir::toNativeSeparators(path), systemErrorText(file));
        return false;
    }
    hash = sha.result().toHex();
    return true;
}

// The counterpart of nextRecord(): the payload "{}" makes ten bytes, 02 00 00 00, four of
// checksum, then the two. A payload has to stay within MAXIMUM_PAYLOAD, or it is taken for damage
// when read.
QByteArray frame(const QByteArray& payload)
{
    QByteArray bytes(FRAME_SIZE, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), bytes.data());
    qToLittleEndian<quint32>(crc32(payload), bytes.data() + 4);
    return bytes + payload;
}

QByteArray header(quint32 format)
{
    QByteArray bytes(MAGIC, MAGIC_SIZE);
    bytes.resize(PREFIX_SIZE);
    qToLittleEndian<quint32>(format, bytes.data() + MAGIC_SIZE);
    return bytes;
}

bool read(const QString& path, Contents& contents, QString& error)
{
    // Cleared first, so that a caller reusing one Contents for several journals, as
    // journalOfAnotherSupplier() does, gets no entries of the previous one.
    contents = {};
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("O diário de recuperação %1 não pode ser lido: %2.").arg(shown, systemErrorText(file));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The size is tested as well as the magic because the format number is read next, from the
    // four bytes after it.
    if (bytes.size() < PREFIX_SIZE || !bytes.startsWith(QByteArray(MAGIC, MAGIC_SIZE))) {
        error = QStringLiteral("O arquivo %1 não é um diário de recuperação do programa.").arg(shown);
        return false;
    }
    contents.format = qFromLittleEndian<quint32>(bytes.constData() + MAGIC_SIZE);
    // Only newer formats are turned away; older ones go through the same parsing below.
    if (contents.format > FORMAT) {
        error = QStringLiteral("O diário de recuperação %1 foi gravado por uma versão mais nova do programa (formato "
                               "%2) e não pode ser lido por esta; ele foi mantido como está.")
                    .arg(shown)
                    .arg(contents.format);
        return false;
    }
    qsizetype offset = PREFIX_SIZE;
    QByteArray payload;
    if (!nextRecord(bytes, offset, payload) || !parseOrigin(payload, contents.origin)) {
        error = QStringLiteral("O diário de recuperação %1 está danificado: não diz de que arquivo são as propostas; "
                               "ele foi mantido como está.")
                    .arg(shown);
        return false;
    }
    // A record that is whole but neither a proposal nor the one hash a journal started without it may hold is
    // damage as well: the reading stops before it.
    for (qsizetype next = offset; nextRecord(bytes, next, payload); offset = next) {
        // next runs ahead while offset follows only when the body ends without a break, so a
        // rejected record stays outside the valid part. The test for an empty hash comes before
        // parseFileHash(), so a second hash record stops the reading instead of replacing the
        // first.
        Entry entry;
        if (parseEntry(payload, entry))
            contents.entries.append(entry);
        else if (!contents.origin.fileHash.isEmpty() || !parseFileHash(payload, contents.origin.fileHash))
            break;
    }
    // If the last accepted record ends at 520 in a file of 550 bytes, validSize is 520 and the 30
    // bytes left mark the journal as damaged. A record added behind such a tail would not be
    // reached by this loop.
    contents.damaged = offset != bytes.size();
    contents.validSize = offset;
    return true;
}

// The names are hashes and do not show the supplier, so the journals have to be opened one by one.
// The oldest match wins, and contents then holds what was read from it.
QString journalOfAnotherSupplier(const Origin& opened, Contents& contents)
{
    const QString own = journalPath(opened);
    for (const QString& path : journals()) {
        QString error;
        // Journals set aside are no longer on offer, and one that cannot be read is passed over
        // without a message.
        if (path == own || !path.endsWith(QStringLiteral(".diario")) || !read(path, contents, error))
            continue;
        if (fileKey(contents.origin.file) == fileKey(opened.file) && contents.origin.purpose == opened.purpose
            && contents.origin.supplierNumber != opened.supplierNumber && !contents.entries.isEmpty())
            return path;
    }
    // The last journal read may have filled contents without matching.
    contents = {};
    return {};
}

Message refusal(const Contents& contents, const Origin& opened)
{
    const QString name = QFileInfo(opened.file).fileName();
    const int count = int(contents.entries.size());
    const QString proposals = count == 1 ? QStringLiteral("A proposta digitada")
                                         : QStringLiteral("As %1 propostas "
                                                          "digitadas")
                                               .arg(count);
    // Tested before the file itself, so that another supplier's work is named as such even when
    // the file has changed too.
    if (contents.origin.supplierNumber != opened.supplierNumber)
        return {QStringLiteral("%1 em %2 no arquivo %3 %4 do fornecedor %5, não do fornecedor %6, e não %7 "
                               "recuperada%8 aqui.\nO diário de recuperação foi mantido.")
                    .arg(proposals, when(contents.lastRecorded()), name,
                         count == 1 ? QStringLiteral("é") : QStringLiteral("são"), contents.origin.supplierNumber,
                         opened.supplierNumber, count == 1 ? QStringLiteral("é") : QStringLiteral("são"),
                         count == 1 ? QString() : QStringLiteral("s")),
                QStringLiteral("ADV")};
    // The window hashes the file aside, so that no "Gravar" waits for it: a journal started before the hash was
    // known gets it as a record of its own right after. One without it (the program ended in that fraction of a
    // second, so only the proposals typed in it are at stake) is judged by the size and the last change the file
    // had at the opening: either one changed, or not noted, and it is refused as a changed file; both the same, and
    // it is offered, the offer saying that the content could not be checked.
    const Origin& typed = contents.origin;
    // An unknown stamp does not match another unknown one: with -1 on both sides the first test
    // already fails.
    const bool sameStamp = typed.fileSize >= 0 && typed.fileModified.isValid() && typed.fileSize == opened.fileSize
        && typed.fileModified == opened.fileModified;
    // When the journal holds a hash, opened.fileHash must be known before the call: an empty one
    // compares as different, and the proposals are refused.
    const bool changed = typed.fileHash.isEmpty() ? !sameStamp : typed.fileHash != opened.fileHash;
    if (changed || typed.purpose != opened.purpose)
        return {QStringLiteral("O arquivo %1 mudou depois que as propostas foram digitadas (em %2): %3 não %4 "
                               "recuperada%5, para que nenhum preço vá para um item que pode ter mudado.\nO diário "
                               "de recuperação foi mantido.")
                    .arg(name, when(contents.lastRecorded()), proposals.toLower(),
                         count == 1 ? QStringLiteral("é") : QStringLiteral("são"),
                         count == 1 ? QString() : QStringLiteral("s")),
                QStringLiteral("ADV")};
    return {};
}

QString contentNotChecked(const Contents& contents)
{
    if (!contents.origin.fileHash.isEmpty())
        return {};
    // One line: the message box shows five, the offer takes three, and the journal's tail may take one.
    return QStringLiteral("Do arquivo, só o tamanho e a data foram conferidos.");
}

// Expects at least one entry, as the count and the moment shown come from the entries.
Message offer(const Contents& contents)
{
    const int count = int(contents.entries.size());
    QString text = count == 1
        ? QStringLiteral("Há 1 proposta digitada em %1 que não foi gravada no arquivo de propostas.")
              .arg(when(contents.lastRecorded()))
        : QStringLiteral("Há %1 propostas digitadas em %2 que não foram gravadas no arquivo de propostas.")
              .arg(count)
              .arg(when(contents.lastRecorded()));
    if (contents.damaged)
        text += QStringLiteral("\nO fim danificado do diário foi descartado.");
    if (const QString note = contentNotChecked(contents); !note.isEmpty())
        text += u'\n' + note;
    text += count == 1 ? QStringLiteral("\nDeseja recuperá-la?") : QStringLiteral("\nDeseja recuperá-las?");
    return {text, QStringLiteral("CON"), true};
}

QString setAside(const QString& path, QString& error)
{
    const QFileInfo info(path);
    const QString stamp = Clock::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // "abc.diario" becomes "abc-yyyyMMdd-HHmmss.guardado" with the current moment filled in. The
    // new extension takes it out of the search for active journals, while journals() still lists
    // it.
    QString target = info.dir().filePath(info.completeBaseName() + u'-' + stamp + QStringLiteral(".guardado"));
    // A name already taken within the same second gets "-2", then "-3", so an earlier journal set
    // aside is kept.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.dir().filePath(info.completeBaseName() + u'-' + stamp + u'-' + QString::number(n)
                                     + QStringLiteral(".guardado"));
    if (!QFile::rename(path, target)) {
        error
            = QStringLiteral("O diário de recuperação %1 não pode ser renomeado.").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return target;
}

Replay replay(ClientDataSet& processo, const QList<Entry>& entries)
{
    Replay replayed;
    // Record numbers by lot and item, gathered in one pass so that the entries need no search of
    // their own. They hold as long as recording a proposal does not reorder processo.
    QHash<QPair<qint64, qint64>, int> records;
    const Field& lot = processo.fieldByName(PR::NRO_LOTE);
    const Field& item = processo.fieldByName(PR::NRO_ITEM);
    // The two field references follow the current record, so they are read anew after each next().
    // If two records share lot and item, the later one takes the place in the table.
    for (processo.first(); !processo.eof(); processo.next())
        records.insert({lot.asInteger(), item.asInteger()}, processo.recNo());
    for (const Entry& entry : entries) {
        const auto record = records.constFind({entry.lot, entry.item});
        if (record == records.constEnd()) {
            ++replayed.refused;
            continue;
        }
        // judgeEntry() and recordProposal() get no record number, so the item has to be made
        // current before either is called.
        processo.setRecNo(*record);
        const ProposalRules::Values& values = entry.values;
        // Only Refuse holds an entry back; with another verdict it is recorded without a question.
        // Each entry is counted once, so recovered and refused add up to the number of entries.
        if (ProposalRules::judgeEntry({values.brand, values.quantity, values.unitPrice}, processo).verdict
            == ProposalRules::Judgement::Verdict::Refuse) {
            ++replayed.refused;
            continue;
        }
        ProposalRules::recordProposal(processo, values);
        ++replayed.recovered;
    }
    return replayed;
}

// entries is the size of the list given to replay(): 2 refused of 5 begins the message with "2 de
// 5 propostas".
QString replayProblem(const Replay& replayed, int entries)
{
    if (!replayed.refused)
        return {};
    return QStringLiteral("%1 de %2 propostas do diário de recuperação não correspondem aos itens do arquivo e não "
                          "foram recuperadas.")
        .arg(replayed.refused)
        .arg(entries);
}

bool Writer::start(const QString& path, const Origin& origin)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_errorString = QStringLiteral("A pasta %1 não pode ser criada.")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    // Decided before the file is opened, while its absence can still be seen. An empty file counts
    // as new, since it holds no header or origin yet.
    m_new = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    // Header and origin go in one append, ahead of the proposals, because read() rejects a journal
    // without them. For an existing journal the origin passed in is not used or compared.
    if (!m_file.open(path) || (m_new && !m_file.append(header() + frame(originPayload(origin))))) {
        // The reason is copied before the file is closed, and the file is closed before it is
        // removed, as Windows does not normally delete an open one. An existing journal is left in
        // place, for it may hold proposals.
        m_errorString = m_file.errorString();
        m_file.close();
        if (m_new)
            QFile::remove(path);
        return false;
    }
    return true;
}

bool Writer::append(const Entry& entry)
{
    return appendRecord(entryPayload(entry));
}

// Meant for one call, on a journal whose origin has an empty hash. In another case read() takes
// the record for damage and drops it with the proposals behind it.
bool Writer::appendFileHash(const QByteArray& hash)
{
    return appendRecord(fileHashPayload(hash));
}

// Frame and payload are handed over in one append. The error text is not cleared on success, so it
// tells something only after a false return.
bool Writer::appendRecord(const QByteArray& payload)
{
    if (!m_file.append(frame(payload))) {
        m_errorString = m_file.errorString();
        return false;
    }
    return true;
}

} // namespace RecoveryJournal
