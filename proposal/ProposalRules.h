#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class ClientDataSet;

// The rules of a proposal: what recording an item's proposal stores or refuses, the running total
// and the closing check of "Encerrar" with its messages. Widget-free: the main window shows the
// messages, moves the focus and the datasets; velq-pacote and the report call the same functions.
namespace ProposalRules {

// A message for the user: its text, the kind of message box ("ADV", "ERR", "CON", "INF") and
// whether it asks (Ok and Cancelar) or only tells (Ok).
struct Message
{
    QString text;
    QString kind;
    bool question = false;

    bool isEmpty() const { return text.isEmpty(); }
};

// ---- Recording an item's proposal ----

// Quantity × unit price in extended precision, formatted with "0.00" and read back: the recorded
// total of an item proposal. Pass the factors as strToFloat returns them (extended): narrowed to
// double first, 3 × 0,345 would give 1,03 instead of 1,04.
double roundedTotal(long double quantity, long double unitPrice);

// The cap on the proposed quantity: the typed quantity, stored in double precision, is above the
// quantity the process asks for, both compared as fixed-point amounts. Equal is accepted.
bool exceedsRequestedQuantity(long double typed, double requested);
Message quantityAboveRequested(); // "A quantidade proposta não pode ser maior do que a quantidade licitada."

// The supplier's number is empty: "O número do CNPF deve ser informado." or the CNPJ's.
Message supplierNumberMissing(bool cnpf);

// ---- Confirming the supplier ("Confirmar") ----

// A supplier number that may name a proposal file: digits only, and a CNPF or CNPJ whose check digits hold, so
// that the name and the records always name one real supplier. An "ERR" message when it may not; empty when it may.
Message storableSupplierNumber(const QString& number);

struct SupplierJudgement
{
    enum class Input
    {
        None, // accepted
        Number,
        Name
    };
    Input input = Input::None; // the typed value to correct
    Message message; // empty when accepted
};

// The checks of "Confirmar", in order: the number present (trimmed), its check digits (the number
// as typed; validaCNPF/validaCNPJ throw DataSetError on a character that is no digit nor separator),
// the name present (trimmed).
SupplierJudgement judgeSupplier(bool cnpf, const QString& number, const QString& name);

// An item's proposal as typed: the brand untrimmed, the numbers as strToFloat reads them.
struct Entry
{
    QString brand;
    long double quantity = 0;
    long double unitPrice = 0;
};

// What recording an item's proposal stores in its record.
struct Values
{
    QString brand; // trimmed of blanks
    double quantity = 0;
    double unitPrice = 0;
    double total = 0; // roundedTotal
};

struct Judgement
{
    enum class Verdict
    {
        Record, // store values
        Refuse, // store nothing; message says why
        Confirm // a price of 0 or less annuls the proposal: store values only when the user answers Ok
    };
    enum class Input
    {
        None,
        Quantity,
        UnitPrice
    };

    Verdict verdict = Verdict::Record;
    Input input = Input::None; // the typed value the message is about
    Message message; // empty for Record
    Values values; // for Record, and for Confirm once confirmed
};

// The checks of "Gravar" on the typed values, in order: the quantity above 0 (refused, "ERR"), then
// the unit price above 0 or confirmed ("CON"). The window caps the quantity when the field is left.
Judgement judgeEntry(const Entry& entry);
// The same for an item without the window: the quantity must besides stay within requestedQuantity
// (the item's QTD_PRODUTO), refused with quantityAboveRequested() after the check for 0.
Judgement judgeEntry(const Entry& entry, double requestedQuantity);

// The same for the current record of processo, whose QTD_PRODUTO is the cap.
Judgement judgeEntry(const Entry& entry, const ClientDataSet& processo);

// The quantity an item offers: its QTD_PROPOSTA once recorded (above 0), else its QTD_PRODUTO. The
// entry panel shows it; in lot mode it is the quantity recorded, as it cannot be typed.
double offeredQuantity(double proposed, double requested);
double offeredQuantity(const ClientDataSet& processo); // of the current record

// Records values into the current record of processo: edit, DES_MARCA, QTD_PROPOSTA, VLR_PROPOSTA,
// VLR_TOTALPROPOSTA in this order, post.
void recordProposal(ClientDataSet& processo, const Values& values);

// ---- Running total ----

// Adds an item's VLR_TOTALPROPOSTA to a sum of fixed-point amounts. Throws std::overflow_error when
// the value or the sum leaves the fixed-point range.
void addAmount(qint64& sum, double value);

// The sum of VLR_TOTALPROPOSTA over the records processo shows, visited from its first record to
// its end (current filter and order): a fixed-point amount. Leaves processo past its end; throws
// std::overflow_error as addAmount.
qint64 runningTotal(ClientDataSet& processo);

// ---- Closing check ("Encerrar") ----

// An item counts as proposed when its VLR_PROPOSTA is above 0; 0, negative or empty does not.
bool isProposed(double unitPrice);

// The items of one lot as they follow one another in index order.
struct LotTally
{
    qint64 number = 0;
    int items = 0;
    int proposed = 0;
    qint64 total = 0; // fixed-point sum of VLR_TOTALPROPOSTA
};

struct Tally
{
    QList<LotTally> lots;
    qint64 total = 0;
    // False once the sum left the fixed-point range; then totals stop where that happened, at item
    // overflowItem (counted from 1 within its lot) of lot overflowLot.
    bool totalValid = true;
    qint64 overflowLot = 0;
    int overflowItem = 0;

    int itemCount() const;
    int proposedCount() const;
};

// One pass over processo from its first record to its end (NRO_LOTE, VLR_PROPOSTA,
// VLR_TOTALPROPOSTA); a new lot starts where NRO_LOTE changes. Leaves processo past its end.
Tally tally(ClientDataSet& processo);

struct Closing
{
    enum class Verdict
    {
        Write, // write the proposal file at once
        Refuse, // lot mode, some lot partly proposed: message ("ADV")
        Ask // item mode, some item without proposal: message ("CON"); write only on Ok
    };
    Verdict verdict = Verdict::Write;
    Message message;
};

// The closing check: in lot mode a lot with items both with and without a proposal refuses the
// closing (each listed once as "0000-"); whole lots may stay without proposals. In item mode an
// item without a proposal asks.
Closing judgeClosing(const Tally& items, bool lotMode);

// The message after the proposal file was written.
Message proposalFileWritten(const QString& fileName);

} // namespace ProposalRules
