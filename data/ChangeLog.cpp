#include "data/ChangeLog.h"

#include <QCoreApplication>

namespace {

constexpr quint32 opInsert = 4;
constexpr quint32 opModify = 8;
constexpr quint32 opDelete = 2;
constexpr quint8 stateOriginal = 1;
constexpr quint8 stateDeleted = 2;

} // namespace

bool resolveChangeLog(DataPacket& packet, const std::vector<quint8>& rowStates, QString& error)
{
    RecordStore& stored = packet.records();
    const int rows = stored.rowCount();
    const PacketParam* logParam = packet.param("CHANGE_LOG");
    std::vector<int> replacedBy(size_t(rows) + 1, 0);
    std::vector<int> replaces(size_t(rows) + 1, 0);
    std::vector<bool> deleted(size_t(rows) + 1, false);

    if (logParam) {
        const QList<qint64> log = logParam->arrayValues();
        for (qsizetype i = 0; i + 2 < log.size(); i += 3) {
            const qint64 a = log[i];
            const qint64 b = log[i + 1];
            const qint64 op = log[i + 2];
            const bool known = op == opInsert || op == opModify || op == opDelete;
            if (known && (a < 1 || a > rows || b < 0 || b > rows || (op == opModify && b == 0))) {
                error
                    = QCoreApplication::translate("PacketReader",
                                                  "o registro de alterações (CHANGE_LOG) cita a linha %1 de um pacote "
                                                  "de %2 linhas.")
                          .arg(a < 1 || a > rows ? a : b)
                          .arg(rows);
                return false;
            }
            if (op == opModify) {
                replacedBy[size_t(b)] = int(a);
                replaces[size_t(a)] = int(b);
            } else if (op == opDelete) {
                deleted[size_t(a)] = true;
            }
        }
    }

    // Versions are found once per row and remembered, so that many rows ending in one long chain cost
    // no more than the chain itself.
    std::vector<int> latest(size_t(rows) + 1, 0); // 0 not yet known, -1 being followed
    std::vector<int> path;
    const auto latestVersion = [&](int start) {
        path.clear();
        int v = start;
        int result;
        for (;;) {
            if (latest[size_t(v)] > 0) {
                result = latest[size_t(v)];
                break;
            }
            if (latest[size_t(v)] < 0)
                return -1;
            latest[size_t(v)] = -1;
            path.push_back(v);
            if (replacedBy[size_t(v)] == 0) {
                result = v;
                break;
            }
            v = replacedBy[size_t(v)];
        }
        for (int p : path)
            latest[size_t(p)] = result;
        return result;
    };

    std::vector<int> visible;
    visible.reserve(size_t(rows));
    bool identity = true;
    for (int r = 1; r <= rows; ++r) {
        const quint8 state = rowStates[size_t(r - 1)];
        if (!logParam) {
            if (state & (stateOriginal | stateDeleted))
                identity = false;
            else
                visible.push_back(r);
            continue;
        }
        if (replaces[size_t(r)] != 0) {
            identity = false;
            continue;
        }
        const int v = latestVersion(r);
        if (v < 0) {
            error = QCoreApplication::translate("PacketReader",
                                                "o registro de alterações (CHANGE_LOG) forma um ciclo na linha %1.")
                        .arg(r);
            return false;
        }
        if (deleted[size_t(v)] || (rowStates[size_t(v - 1)] & stateDeleted)) {
            identity = false;
            continue;
        }
        if (v != r)
            identity = false;
        visible.push_back(v);
    }

    bool blanks = false;
    if (logParam) {
        for (int v : visible) {
            for (int c = 0; c < stored.columnCount() && !blanks; ++c)
                blanks = !stored.column(c).pseudo && stored.status(v - 1, c) == RecordStore::Status::Blank;
        }
    }
    if (identity && !blanks) {
        packet.removeParam("CHANGE_LOG");
        stored.squeeze();
        return true;
    }

    RecordStore current;
    QList<int> sizes;
    for (int c = 0; c < stored.columnCount(); ++c) {
        const RecordStore::Column& column = stored.column(c);
        sizes.append(column.pseudo ? 0 : column.arena ? -1 : column.size);
    }
    current.setLayout(sizes);
    current.reserve(qsizetype(visible.size()), 0);
    for (size_t i = 0; i < visible.size(); ++i)
        current.appendRow();
    // For each column, the row holding the value that a "not changed" status stands for, found once per row.
    std::vector<int> source(size_t(rows) + 1);
    for (int c = 0; c < stored.columnCount(); ++c) {
        if (stored.column(c).pseudo)
            continue;
        std::fill(source.begin(), source.end(), 0);
        const auto sourceOf = [&](int start) {
            path.clear();
            int v = start;
            int result = 0;
            for (int steps = 0; steps <= rows; ++steps) {
                if (source[size_t(v)] != 0) {
                    result = source[size_t(v)];
                    break;
                }
                path.push_back(v);
                if (stored.status(v - 1, c) != RecordStore::Status::Blank || !logParam || replaces[size_t(v)] == 0) {
                    result = v;
                    break;
                }
                v = replaces[size_t(v)];
            }
            if (result == 0)
                result = start; // "not changed" versions in a loop: there is no value to find
            for (int p : path)
                source[size_t(p)] = result;
            return result;
        };
        for (size_t i = 0; i < visible.size(); ++i) {
            const int from = sourceOf(visible[i]);
            if (stored.status(from - 1, c) == RecordStore::Status::Blank)
                current.setStatus(int(i), c, logParam ? RecordStore::Status::Null : RecordStore::Status::Blank);
            else
                current.copyValue(int(i), c, stored, from - 1);
        }
    }
    current.squeeze();
    stored = std::move(current);
    packet.removeParam("CHANGE_LOG");
    return true;
}
