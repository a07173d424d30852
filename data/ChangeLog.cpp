#include "data/ChangeLog.h"

#include <utility>
#include <vector>

namespace {

constexpr quint32 opInsert = 4;
constexpr quint32 opModify = 8;
constexpr quint32 opDelete = 2;

// How the versions of a change log chain together; rows 1-based, index 0 unused.
struct Chains
{
    std::vector<int> replacedBy; // the version that replaces a row (0: none)
    std::vector<int> replaces; // the version a row replaces (0: none)
    std::vector<bool> deleted;
    std::vector<int> latest; // the last version of the row's record
};

// Follows the log's triplets (none without a log): false with a Portuguese reason when it refers to rows that do not
// exist, replaces a version twice, or loops.
bool followChangeLog(const PacketParam* logParam, int rows, Chains& chains, QString& error)
{
    std::vector<int>& replacedBy = chains.replacedBy;
    std::vector<int>& replaces = chains.replaces;
    std::vector<bool>& deleted = chains.deleted;
    replacedBy.assign(size_t(rows) + 1, 0);
    replaces.assign(size_t(rows) + 1, 0);
    deleted.assign(size_t(rows) + 1, false);
    chains.latest.assign(size_t(rows) + 1, 0);
    if (!logParam)
        return true;
    const qsizetype values = logParam->arrayCount();
    for (qsizetype i = 0; i + 2 < values; i += 3) {
        const qint64 a = logParam->arrayValue(i);
        const qint64 b = logParam->arrayValue(i + 1);
        const qint64 op = logParam->arrayValue(i + 2);
        const bool known = op == opInsert || op == opModify || op == opDelete;
        if (known && (a < 1 || a > rows || b < 0 || b > rows || (op == opModify && b == 0))) {
            error = QStringLiteral("o registro de alterações (CHANGE_LOG) cita a linha %1 de um pacote de %2 linhas.")
                        .arg(a < 1 || a > rows ? a : b)
                        .arg(rows);
            return false;
        }
        if (op == opModify) {
            // Each version is replaced at most once and replaces at most one: otherwise two records would
            // claim one row, and a re-save could not say which.
            if (replacedBy[size_t(b)] != 0) {
                error = QStringLiteral("o registro de alterações (CHANGE_LOG) substitui a linha %1 duas vezes.").arg(b);
                return false;
            }
            if (replaces[size_t(a)] != 0) {
                error = QStringLiteral(
                            "o registro de alterações (CHANGE_LOG) faz da linha %1 a nova versão de duas linhas.")
                            .arg(a);
                return false;
            }
            replacedBy[size_t(b)] = int(a);
            replaces[size_t(a)] = int(b);
        } else if (op == opDelete) {
            deleted[size_t(a)] = true;
        }
    }

    // Every version must go back to a first version. With each row replaced at most once, the versions form
    // chains; a row not reached from the start of a chain is in a loop (even when every row is: then there is
    // no start at all, and no record would be left).
    std::vector<int>& latest = chains.latest;
    for (int r = 1; r <= rows; ++r) {
        if (replaces[size_t(r)] != 0)
            continue;
        int v = r;
        while (replacedBy[size_t(v)] != 0)
            v = replacedBy[size_t(v)];
        for (int p = r;; p = replacedBy[size_t(p)]) {
            latest[size_t(p)] = v;
            if (p == v)
                break;
        }
    }
    for (int r = 1; r <= rows; ++r) {
        if (latest[size_t(r)] == 0) {
            error = QStringLiteral("o registro de alterações (CHANGE_LOG) forma um ciclo na linha %1.").arg(r);
            return false;
        }
    }
    return true;
}

// The rows that hold the records as the dataset sees them: the latest version of each, deleted ones left out.
std::vector<int> currentRecords(const Chains& chains, bool hasLog, const std::vector<quint8>& rowStates)
{
    const int rows = int(rowStates.size());
    const std::vector<int>& replaces = chains.replaces;
    const std::vector<int>& latest = chains.latest;
    const std::vector<bool>& deleted = chains.deleted;
    std::vector<int> records;
    records.reserve(size_t(rows));
    for (int r = 1; r <= rows; ++r) {
        const quint8 state = rowStates[size_t(r - 1)];
        if (!hasLog) {
            if (!(state & (RowState::Original | RowState::Deleted)))
                records.push_back(r - 1);
            continue;
        }
        if (replaces[size_t(r)] != 0)
            continue;
        const int v = latest[size_t(r)];
        if (deleted[size_t(v)] || (rowStates[size_t(v - 1)] & RowState::Deleted))
            continue;
        records.push_back(v - 1);
    }
    return records;
}

} // namespace

bool resolveChangeLog(DataPacket& packet, std::vector<quint8> rowStates, QString& error)
{
    RecordStore& stored = packet.records();
    const int rows = stored.rowCount();
    const PacketParam* logParam = packet.param("CHANGE_LOG");
    Chains chains;
    if (!followChangeLog(logParam, rows, chains, error))
        return false;
    std::vector<int> records = currentRecords(chains, logParam != nullptr, rowStates);
    const std::vector<int>& replaces = chains.replaces;

    // A "not changed" value of a later version is shown as the value of the version it replaces (walking back
    // the chain). The row keeps its stored status, so that a re-save writes it as read.
    if (logParam) {
        // The columns with a "not changed" value in some later version, from one pass over their bitmaps: a
        // status 2 is the high bit of its pair without the low one.
        std::vector<uchar> blank(size_t(stored.bitmapBytes()), 0);
        for (int r = 1; r <= rows; ++r) {
            if (replaces[size_t(r)] == 0)
                continue;
            const uchar* bitmap = std::as_const(stored).rowData(r - 1); // never unpacks
            for (size_t i = 0; i < blank.size(); ++i)
                blank[i] |= uchar(bitmap[i] & 0xAA & ~(bitmap[i] << 1));
        }
        std::vector<int>& source = chains.latest; // done with: its memory serves again
        for (int c = 0; c < stored.columnCount(); ++c) {
            if (stored.column(c).pseudo || !(blank[size_t(c >> 2)] & (2 << ((c & 3) * 2))))
                continue;
            // Rows in file order: a version may come before the one it replaces, so each is found by its chain,
            // remembered per row so that every row is walked once.
            std::fill(source.begin(), source.end(), 0);
            std::vector<int> path;
            for (int r = 1; r <= rows; ++r) {
                if (replaces[size_t(r)] == 0 || stored.status(r - 1, c) != RecordStore::Status::Blank)
                    continue;
                path.clear();
                int v = r;
                while (source[size_t(v)] == 0 && replaces[size_t(v)] != 0
                       && stored.storedStatus(v - 1, c) == RecordStore::Status::Blank) {
                    path.push_back(v);
                    v = replaces[size_t(v)];
                }
                const int from = source[size_t(v)] != 0 ? source[size_t(v)] : v;
                for (int p : path) {
                    source[size_t(p)] = from;
                    if (from != p)
                        stored.showValueOf(p - 1, c, from - 1);
                }
            }
        }
    }

    stored.squeeze();
    packet.setStoredRows(std::move(rowStates), std::move(records));
    return true;
}

bool checkChangeLog(const DataPacket& packet, const std::vector<quint8>& rowStates, int& recordCount, QString& error)
{
    const PacketParam* logParam = packet.param("CHANGE_LOG");
    Chains chains;
    if (!followChangeLog(logParam, int(rowStates.size()), chains, error))
        return false;
    recordCount = int(currentRecords(chains, logParam != nullptr, rowStates).size());
    return true;
}
