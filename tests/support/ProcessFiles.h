#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Process and proposal files for the window's tests: copies of the fixtures, variants made
// with the data engine for one case each, and the check of a written proposal file.
namespace ProcessFiles {

// Copies a fixture ("processos/CP_000123_2026.KRD") or a sample file ("examples/...") into folder,
// writable; returns its path.
QString copyFixture(const QString& folder, const QString& fixture);

// A copy of a fixture whose IDT_TIPOAPURACAO is code on every record.
QString withTallyingCode(const QString& folder, const QString& fixture, const QString& code, const QString& name);

// A quotation in lot mode (code "2") with two items in each of the given lots, numbered 1, 2, ... in order.
QString withLots(const QString& folder, const QList<int>& lots, const QString& name);

// A copy of a fixture rebuilt with the data engine in which field is a text field (20 characters) holding
// value on every record, or on the last record alone.
QString withText(const QString& folder, const QString& fixture, const QString& field, const QString& value,
                 bool lastOnly, const QString& name);

struct Proposal
{
    QString marca;
    double quantidade = 0;
    double valorUnitario = 0;
    double valorTotal = 0;
};

// Compares every field of every record of written with original: the supplier fields must hold
// supplier and name, the proposal fields of the items in proposals (by NRO_ITEM) their values, and every
// other field and record what original holds. Returns an empty string or what differs.
QString compareProposalFile(const QString& written, const QString& original, const QString& supplier,
                            const QString& name, const QHash<int, Proposal>& proposals);

// The written file as stored, against the file opened: its stored rows first, with the values as loaded, the
// states of the versions that were replaced gaining bit 0 (replaced); then one new version per record edited,
// in the order of the edits (replaced: the 1-based stored rows of original they replace), each state 8 (12 for
// an inserted record), with its (new, old, 8) after original's log; each record shown from its latest version.
// Returns an empty string or what differs.
QString compareStoredHistory(const QString& written, const QString& original, const QList<int>& replaced);

// A copy of a fixture with a change log whose stored rows name supplier wherever they name one (not blank): the rows,
// their states and the log stay as the fixture has them.
QString withStoredSupplier(const QString& folder, const QString& fixture, const QString& supplier, const QString& name);

// The 1-based stored rows of the records of a packet file in the order of NRO_LOTE, NRO_ITEM.
QList<int> rowsInItemOrder(const QString& file);

} // namespace ProcessFiles
