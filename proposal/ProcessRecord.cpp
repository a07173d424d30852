/*
 * Describes the fields of a process or proposal file in one table and answers questions about such
 * a file from it: which fields a purpose needs, whether the item grid can use their types, which
 * supplier the records name. The field lists and the grid check read the table, so a change to a
 * row reaches them all. The file checks hand back an empty text, an empty list or zero when
 * nothing is wrong, while forming a file name from unusable numbers throws. Functions that walk or
 * write a dataset move its cursor, and the process number check reads just the current record, so
 * callers must position the dataset first.
 */
#include "proposal/ProcessRecord.h"

#include "data/ClientDataSet.h"
#include "data/CodePage.h"
#include "data/DataSetGuards.h"
#include "platform/CheckDigits.h"
#include "platform/DataSetError.h"
#include "platform/Trim.h"

#include <unordered_set>

namespace {

// Pads but never cuts: 123 at width 6 gives "000123", while 1234567 keeps its seven digits. A
// minus sign would end up inside the zeros (-5 gives "0000-5"), so proposalFileName refuses
// negative values before calling this.
QString padded(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

namespace ProcessRecord {

namespace {

// Fills the type column of a row with ReportCopy::None, which has no target field either.
constexpr FieldType NoType = FieldType::Unknown;

// clang-format off
constexpr FieldRule Fields[] = {
    // name                     kind            carried by            grid   read   report copy         into                       type                   size
    // Header fields
    {DES_TIPOENTIDADE,          Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Caption,  DES_TIPOENTIDADE,          FieldType::String,     100},
    {DES_MUNICIPIO,             Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Caption,  DES_MUNICIPIO,             FieldType::String,     100},
    {NRO_CGC,                   Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Caption,  NRO_CGC,                   FieldType::String,     30},
    {ANO_EXERCICIO,             Kind::Integer,  CarriedBy::Every,     false, true,  ReportCopy::Integer,  ANO_EXERCICIO,             FieldType::SmallInt,   0},
    {IDT_TIPOAPURACAO,          Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::None,     nullptr,                   NoType,                0},
    {DES_TIPOAPURACAO,          Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Caption,  DES_TIPOAPURACAO,          FieldType::String,     100},
    {DES_OBJETO,                Kind::LongText, CarriedBy::Every,     false, true,  ReportCopy::Text,     DES_OBJETO,                FieldType::Memo,       0},
    // Purpose fields
    {NRO_COTACAO,               Kind::Integer,  CarriedBy::Cotacao,   false, true,  ReportCopy::Integer,  NRO_PROCESSO,              FieldType::Integer,    0},
    {DAT_COTACAO,               Kind::DateTime, CarriedBy::Cotacao,   false, true,  ReportCopy::DateTime, DAT_PROCESSO,              FieldType::DateTime,   0},
    {NRO_PROCESSO,              Kind::Integer,  CarriedBy::Licitacao, false, true,  ReportCopy::Integer,  NRO_PROCESSO,              FieldType::Integer,    0},
    {DAT_PROCESSO,              Kind::DateTime, CarriedBy::Licitacao, false, true,  ReportCopy::DateTime, DAT_PROCESSO,              FieldType::DateTime,   0},
    {DES_MODALIDADE,            Kind::Text,     CarriedBy::Licitacao, false, true,  ReportCopy::Text,     DES_MODALIDADE,            FieldType::String,     100},
    {SEQ_MODALIDADELICITACAO,   Kind::Integer,  CarriedBy::Licitacao, false, true,  ReportCopy::Integer,  SEQ_MODALIDADELICITACAO,   FieldType::Integer,    0},
    {DAT_ENTREGA,               Kind::DateTime, CarriedBy::Licitacao, false, false, ReportCopy::DateTime, DAT_ENTREGA,               FieldType::DateTime,   0},
    {DAT_ABERTURADOC,           Kind::DateTime, CarriedBy::Licitacao, false, false, ReportCopy::DateTime, DAT_ABERTURADOC,           FieldType::DateTime,   0},
    {DAT_ABERTURAPROP,          Kind::DateTime, CarriedBy::Licitacao, false, true,  ReportCopy::DateTime, DAT_ABERTURAPROP,          FieldType::DateTime,   0},
    // Supplier fields
    {NRO_FORNECEDOR,            Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Text,     COD_FORNECEDOR,            FieldType::String,     300},
    {DES_NOME,                  Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Text,     DES_FORNECEDOR,            FieldType::String,     100},
    // Lot and item fields
    {NRO_LOTE,                  Kind::Integer,  CarriedBy::Every,     false, true,  ReportCopy::Integer,  NRO_LOTE,                  FieldType::SmallInt,   0},
    {DES_LOTE,                  Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Text,     DES_LOTE,                  FieldType::String,     100},
    {NRO_ITEM,                  Kind::Integer,  CarriedBy::Every,     true,  false, ReportCopy::Integer,  NRO_ITEM,                  FieldType::Integer,    0},
    {COD_PRODUTO,               Kind::Integer,  CarriedBy::Every,     true,  false, ReportCopy::Integer,  COD_PRODUTO,               FieldType::Integer,    0},
    {DES_PRODUTO,               Kind::Text,     CarriedBy::Every,     true,  false, ReportCopy::Text,     DES_PRODUTO,               FieldType::String,     100},
    {COD_UNIDADEMEDIDA,         Kind::Integer,  CarriedBy::Every,     false, false, ReportCopy::Integer,  COD_UNIDADEMEDIDA,         FieldType::SmallInt,   0},
    {DES_UNIDADEMEDIDA,         Kind::Text,     CarriedBy::Every,     true,  false, ReportCopy::Text,     DES_UNIDADEMEDIDA,         FieldType::String,     100},
    {DES_ESPECIFICACAO,         Kind::LongText, CarriedBy::Every,     false, true,  ReportCopy::Text,     DES_ESPECIFICACAO,         FieldType::Memo,       0},
    {QTD_PRODUTO,               Kind::Float,    CarriedBy::Every,     true,  false, ReportCopy::Float,    QTD_PRODUTO,               FieldType::Currency,   0},
    // Proposal fields
    {DES_MARCA,                 Kind::Text,     CarriedBy::Every,     false, true,  ReportCopy::Text,     DES_MARCA,                 FieldType::String,     100},
    {QTD_PROPOSTA,              Kind::Float,    CarriedBy::Every,     true,  false, ReportCopy::Float,    QTD_PROPOSTA,              FieldType::Currency,   0},
    {VLR_PROPOSTA,              Kind::Float,    CarriedBy::Every,     true,  false, ReportCopy::Float,    VLR_PROPOSTA,              FieldType::Currency,   0},
    {VLR_TOTALPROPOSTA,         Kind::Float,    CarriedBy::Every,     true,  false, ReportCopy::Float,    VLR_TOTALPROPOSTA,         FieldType::Currency,   0},
};
// clang-format on

// The item grid fixes the field type itself, not just a type that converts to the kind.
bool gridAccepts(Kind kind, FieldType type)
{
    // Grid rows in the table are of kind Integer, Float or Text, so the default branch is the Text
    // case. This is stricter than holdsKind, which would let an integer field stand for Text.
    switch (kind) {
    case Kind::Integer:
        return isIntegerType(type);
    case Kind::Float:
        return isFloatType(type);
    default:
        return isStringType(type);
    }
}

} // namespace

// The Portuguese wording is meant to sit in the middle of a message to the user, as in
// checkItemGridFields, hence the lower case and the lack of an article.
QString kindName(Kind kind)
{
    // Without a default label, the compiler can warn when a new Kind gets no name here. Unknown,
    // or a value outside the enumeration, leaves the switch for the last return.
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("texto");
    case Kind::LongText:
        return QStringLiteral("texto longo (memo)");
    case Kind::Integer:
        return QStringLiteral("inteiro");
    case Kind::Float:
        return QStringLiteral("numérico de ponto flutuante");
    case Kind::DateTime:
        return QStringLiteral("data e hora");
    case Kind::Boolean:
        return QStringLiteral("lógico");
    case Kind::Date:
        return QStringLiteral("data");
    case Kind::Time:
        return QStringLiteral("hora");
    case Kind::Binary:
        return QStringLiteral("binário");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("desconhecido");
}

// The integer, float and string families are settled by their predicates first, and the switch
// sorts what they leave. Memo types become LongText, apart from Text, and a type with no case of
// its own becomes Unknown instead of failing.
Kind kindOf(FieldType type)
{
    if (isIntegerType(type))
        return Kind::Integer;
    if (isFloatType(type))
        return Kind::Float;
    if (isStringType(type))
        return Kind::Text;
    switch (type) {
    case FieldType::Boolean:
        return Kind::Boolean;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::Time:
        return Kind::Time;
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset:
        return Kind::DateTime;
    case FieldType::Memo:
    case FieldType::WideMemo:
        return Kind::LongText;
    case FieldType::Blob:
        return Kind::Binary;
    default:
        return Kind::Unknown;
    }
}

// The span points at the constant table, so it stays valid for the whole run and costs no copy.
std::span<const FieldRule> fields()
{
    return Fields;
}

bool carries(const FieldRule& rule, Purpose purpose)
{
    switch (rule.carriedBy) {
    case CarriedBy::Every:
        return true;
    case CarriedBy::Cotacao:
        return purpose == Purpose::Cotacao;
    case CarriedBy::Licitacao:
        return purpose == Purpose::Licitacao;
    }
    // Reached just for a value outside the enumeration; such a rule belongs to no purpose.
    return false;
}

// Without a purpose, the result holds the common fields alone.
QList<FieldRule> fieldsFor(std::optional<Purpose> purpose)
{
    QList<FieldRule> rules;
    // Two passes put the common fields before those of the purpose, each group in table order. The
    // result therefore differs from the table's order: for Cotacao, NRO_COTACAO comes after
    // VLR_TOTALPROPOSTA.
    for (const FieldRule& rule : Fields) {
        if (rule.carriedBy == CarriedBy::Every)
            rules.append(rule);
    }
    if (purpose) {
        for (const FieldRule& rule : Fields) {
            if (rule.carriedBy != CarriedBy::Every && carries(rule, *purpose))
                rules.append(rule);
        }
    }
    return rules;
}

// The test is a plain function pointer, so a lambda passed here cannot capture anything. The order
// is that of fieldsFor, and it decides which missing field judgeOpening meets first.
QStringList fieldNames(Purpose purpose, bool (*test)(const FieldRule&))
{
    QStringList names;
    for (const FieldRule& rule : fieldsFor(purpose)) {
        if (test(rule))
            names.append(rule.name);
    }
    return names;
}

// Asks whether a field can serve for a kind, not whether it is of that kind. Text and LongText
// take everything but Blob, Adt and Unknown, so a date or a number passes as text. DateTime also
// takes a lone date or a lone time. Integer and Float stay within their own families, and the
// remaining kinds must match kindOf exactly.
bool holdsKind(FieldType type, Kind kind)
{
    switch (kind) {
    case Kind::Text:
    case Kind::LongText:
        return type != FieldType::Blob && type != FieldType::Adt && type != FieldType::Unknown;
    case Kind::Integer:
        return isIntegerType(type);
    case Kind::Float:
        return isFloatType(type);
    case Kind::DateTime:
        return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime
            || type == FieldType::SqlTimeStamp || type == FieldType::SqlTimeStampOffset;
    default:
        return kindOf(type) == kind;
    }
}

// Code "5" means lot mode for both purposes but does not make the report group by lot, so the two
// answers can differ: a Cotacao with "5" is true here and false in reportGroupsByLot.
bool isLotMode(Purpose purpose, const QString& tallyingCode)
{
    return reportGroupsByLot(purpose, tallyingCode) || tallyingCode == u"5";
}

// The same code reads differently by purpose: "2" groups a Cotacao but not a Licitacao, and "4"
// the reverse. The comparison is exact, so a code with blanks around it matches neither.
bool reportGroupsByLot(Purpose purpose, const QString& tallyingCode)
{
    return (purpose == Purpose::Cotacao && tallyingCode == u"2")
        || (purpose == Purpose::Licitacao && tallyingCode == u"4");
}

// Looks at the fields the file defines, not at their values, so a file without records still has a
// purpose. A file with both number fields counts as Cotacao because that one is tested first.
std::optional<Purpose> purposeFromNumberField(const ClientDataSet& dataSet)
{
    if (dataSet.findField(NRO_COTACAO))
        return Purpose::Cotacao;
    if (dataSet.findField(NRO_PROCESSO))
        return Purpose::Licitacao;
    return std::nullopt;
}

// Cuts by position and checks nothing: "12345678000195" becomes "12.345.678/0001-95". Characters
// after the fourteenth are dropped, and a short text keeps the separators, so "123" gives
// "12.3./-". The early return keeps a blank number from showing as bare punctuation.
QString shownCnpj(const QString& cgc)
{
    if (trimBlanks(cgc).isEmpty())
        return {};
    return cgc.mid(0, 2) + u'.' + cgc.mid(2, 3) + u'.' + cgc.mid(5, 3) + u'/' + cgc.mid(8, 4) + u'-' + cgc.mid(12, 2);
}

// Accepts the digits 0 to 9 and nothing else, so a blank at either end fails and callers trim
// first with supplierNumberOf. Length and check digits are not judged here;
// supplierCheckDigitsHold does the latter.
bool isValidSupplierNumber(const QString& supplierNumber)
{
    if (supplierNumber.isEmpty())
        return false;
    for (QChar c : supplierNumber) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The single trimming rule for supplier numbers. Comparisons and file names both go through it, so
// blanks stored around a number do not make it a different supplier.
QString supplierNumberOf(const QString& text)
{
    return trimBlanks(text);
}

// Decides by length alone; the characters are not looked at.
bool isCnpfNumber(const QString& supplierNumber)
{
    return supplierNumber.size() == 11;
}

// A number of any length other than 11 is handed to the CNPJ check, including an empty one.
bool supplierCheckDigitsHold(const QString& supplierNumber)
{
    return isCnpfNumber(supplierNumber) ? validaCNPF(supplierNumber) : validaCNPJ(supplierNumber);
}

// Returns the position, from 1 in the dataset's current order, of the first record naming another
// supplier, or 0 when none does, as for an empty dataset. Only the record's side is trimmed, so
// supplierNumber must arrive trimmed already. The cursor stays on the record found, or past the
// end.
int recordOfAnotherSupplier(ClientDataSet& dataSet, const QString& supplierNumber)
{
    const Field& supplier = dataSet.fieldByName(NRO_FORNECEDOR);
    int recordNumber = 0;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        ++recordNumber;
        if (supplierNumberOf(supplier.asString()) != supplierNumber)
            return recordNumber;
    }
    return 0;
}

// Cotacao number 123 of 2024 for supplier 12345678000195 gives
// "CP_000123_2024_12345678000195.PRO". Requiring digits alone also keeps path separators out of
// the name.
QString proposalFileName(Purpose purpose, qint64 number, qint64 year, const QString& supplierNumber)
{
    const QString supplier = supplierNumberOf(supplierNumber);
    if (!isValidSupplierNumber(supplier))
        throw DataSetError(
            QStringLiteral("O número do fornecedor \"%1\" não pode formar o nome do arquivo de propostas: "
                           "ele deve conter apenas dígitos.")
                .arg(supplierNumber));
    if (number < 0 || year < 0)
        throw DataSetError(
            QStringLiteral("O número (%1) e o ano (%2) do processo não podem formar o nome do arquivo de propostas.")
                .arg(number)
                .arg(year));
    const QString prefix = purpose == Purpose::Cotacao ? QStringLiteral("CP_") : QStringLiteral("PL_");
    return prefix + padded(number, 6) + u'_' + padded(year, 4) + u'_' + supplier + QStringLiteral(".PRO");
}

// Returns the first problem found, or an empty text when the value can be stored. The subject
// opens the sentence, so it must read as its start. A text of exactly maxLength passes; the length
// counts UTF-16 units.
QString storableTextProblem(const QString& subject, const QString& text, int maxLength)
{
    if (text.size() > maxLength)
        return QStringLiteral("%1 tem %2 caracteres; cabem %3.").arg(subject).arg(text.size()).arg(maxLength);
    // Testing one unit at a time lets the message show the offending character. Tabs and line
    // breaks fall under the control character test.
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            return QStringLiteral("%1 tem um caractere de controle (código %2), que o arquivo de propostas não guarda.")
                .arg(subject)
                .arg(c.unicode());
        // The encoded bytes are thrown away; only whether Windows-1252 can hold the character
        // matters.
        QByteArray encoded;
        if (!CodePage::encode(1252, QString(c), encoded))
            return QStringLiteral("%1 tem o caractere \"%2\", que o arquivo de propostas não guarda.").arg(subject, c);
    }
    return {};
}

void writeSupplier(ClientDataSet& processo, const QString& number, const QString& name)
{
    Field& nroFornecedor = processo.fieldByName(NRO_FORNECEDOR);
    Field& desNome = processo.fieldByName(DES_NOME);
    // The stored result of an edit and post of each record, in one pass (100,000 records in a few milliseconds).
    processo.setEveryRecord({&nroFornecedor, &desNome}, {number, name});
    // Leaves the cursor past the last record, where a loop over all of them would end. A caller
    // that reads a field next must move to a record first.
    processo.last();
    processo.next();
}

// Reads the current record only, so the caller moves to the first one and skips an empty dataset,
// as contentProblem does. It turns down the same negative values that make proposalFileName throw,
// but as a text that can be shown when the file is opened. Zero is accepted.
QString checkProcessNumbers(const ClientDataSet& dataSet, Purpose purpose)
{
    const QLatin1StringView numberField = purpose == Purpose::Cotacao ? NRO_COTACAO : NRO_PROCESSO;
    const qint64 number = dataSet.fieldByName(numberField).asInteger();
    const qint64 year = dataSet.fieldByName(ANO_EXERCICIO).asInteger();
    if (number < 0)
        return QStringLiteral(
                   "O número do processo (%1 = %2) é negativo: com ele não se forma o nome do arquivo de propostas.")
            .arg(numberField)
            .arg(number);
    if (year < 0)
        return QStringLiteral(
                   "O ano do exercício (%1 = %2) é negativo: com ele não se forma o nome do arquivo de propostas.")
            .arg(ANO_EXERCICIO)
            .arg(year);
    return {};
}

// Discards whatever lote held, data and definitions, and leaves it closed. The caller has to
// create the dataset again before adding records.
void defineLotFields(ClientDataSet& lote)
{
    lote.close();
    lote.clearFieldDefs();
    lote.addFieldDef(NRO_LOTE, FieldType::SmallInt);
    lote.addFieldDef(DES_LOTE, FieldType::String, 100);
    lote.setIndexFieldNames(INDEX_LOTE);
    // The display settings of created fields outlive close(), so set them once on a created dataset.
    lote.createDataSet();
    // Affects only how the number is shown: lot 7 appears as "0007" and is still stored as 7.
    Field& number = lote.fieldByName(NRO_LOTE);
    number.setDisplayFormat(QStringLiteral("0000"));
    number.setAlignment(Qt::AlignHCenter);
    lote.close();
}

// Makes one record per distinct lot number, with the text of the first item of that lot in
// processo's current order. Items in lots 1, 1, 2, 1 give two records, 1 and 2, and a different
// text on a later item of lot 1 is ignored. Both cursors end on their first record.
void buildLotDataSet(ClientDataSet& processo, ClientDataSet& lote)
{
    defineLotFields(lote);
    lote.createDataSet();
    // These references are taken after defineLotFields has rebuilt the definitions and the dataset
    // has been created again. They follow the cursor, so the loop reads and writes through them
    // without looking the names up for each item.
    Field& lotNumber = lote.fieldByName(NRO_LOTE);
    Field& lotText = lote.fieldByName(DES_LOTE);
    Field& itemLot = processo.fieldByName(NRO_LOTE);
    Field& itemLotText = processo.fieldByName(DES_LOTE);
    {
        // The guards last until the block closes, also when a lot number fails to convert and
        // throws. They are gone before the cursors move back to the first records below.
        const ControlsDisabled itemViewsStill(processo);
        // The lot grid is told once, when all the lots are made, not after each one.
        const ControlsDisabled lotViewsStill(lote);
        // The lots already made, by number: a search of the lot dataset for each item would move its cursor (and its
        // grid) 100,000 times.
        std::unordered_set<qint64> made;
        for (processo.first(); !processo.eof(); processo.next()) {
            const qint64 lot = itemLot.asInteger();
            // One call both tests and records the number; second is false when the lot was already
            // there.
            if (!made.insert(lot).second)
                continue;
            lote.append();
            lotNumber.setAsInteger(lot);
            lotText.setAsString(itemLotText.asString());
            lote.post();
        }
    }
    lote.first();
    processo.first();
}

// Judges field definitions, not values, so a file without items is checked just the same. Every
// problem is gathered, one per line in table order, so the user sees them all at once; an empty
// text means the grid can use the file.
QString checkItemGridFields(const ClientDataSet& dataSet)
{
    if (!dataSet.isActive())
        return QStringLiteral("O arquivo não está aberto.");
    QStringList problems;
    for (const FieldRule& rule : Fields) {
        if (!rule.itemGrid)
            continue;
        const Field* field = dataSet.findField(rule.name);
        if (!field)
            problems.append(QStringLiteral("O arquivo não tem o campo %1, que a grade de itens exige.").arg(rule.name));
        else if (!gridAccepts(rule.kind, field->dataType()))
            problems.append(
                QStringLiteral("O campo %1 do arquivo é do tipo %2, mas a grade de itens exige um campo %3.")
                    .arg(rule.name, kindName(kindOf(field->dataType())), kindName(rule.kind)));
    }
    return problems.join(u'\n');
}

// Lists the fields of the purpose that checkItemGridFields does not look at, so the two together
// cover them all. It includes fields not needed for opening, such as DAT_ENTREGA: judgeOpening can
// accept a Licitacao file that still has names in this list.
QStringList missingPurposeFields(const ClientDataSet& dataSet, Purpose purpose)
{
    QStringList missing;
    for (const QString& name : fieldNames(purpose, [](const FieldRule& rule) { return !rule.itemGrid; })) {
        if (!dataSet.findField(name))
            missing.append(name);
    }
    return missing;
}

} // namespace ProcessRecord
