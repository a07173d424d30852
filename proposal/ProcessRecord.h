#pragma once

#include "data/Field.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class ClientDataSet;

// The record layout shared by process files, CDS_Processo and proposal files, and the rules
// that hang on it: the field table (kinds, purpose, what the window reads, what the report copies),
// lot or item mode, the report's lot grouping, the proposal file name, the lot dataset.
namespace ProcessRecord {

// The field names as the files spell them; ClientDataSet looks them up without building a QString.
// Header fields
inline constexpr QLatin1StringView DES_TIPOENTIDADE {"DES_TIPOENTIDADE"};
inline constexpr QLatin1StringView DES_MUNICIPIO {"DES_MUNICIPIO"};
inline constexpr QLatin1StringView NRO_CGC {"NRO_CGC"};
inline constexpr QLatin1StringView ANO_EXERCICIO {"ANO_EXERCICIO"};
inline constexpr QLatin1StringView IDT_TIPOAPURACAO {"IDT_TIPOAPURACAO"};
inline constexpr QLatin1StringView DES_TIPOAPURACAO {"DES_TIPOAPURACAO"};
inline constexpr QLatin1StringView DES_OBJETO {"DES_OBJETO"};
// Purpose fields: price quotation
inline constexpr QLatin1StringView NRO_COTACAO {"NRO_COTACAO"};
inline constexpr QLatin1StringView DAT_COTACAO {"DAT_COTACAO"};
// Purpose fields: bidding process
inline constexpr QLatin1StringView NRO_PROCESSO {"NRO_PROCESSO"};
inline constexpr QLatin1StringView DAT_PROCESSO {"DAT_PROCESSO"};
inline constexpr QLatin1StringView DES_MODALIDADE {"DES_MODALIDADE"};
inline constexpr QLatin1StringView SEQ_MODALIDADELICITACAO {"SEQ_MODALIDADELICITACAO"};
inline constexpr QLatin1StringView DAT_ENTREGA {"DAT_ENTREGA"};
inline constexpr QLatin1StringView DAT_ABERTURADOC {"DAT_ABERTURADOC"};
inline constexpr QLatin1StringView DAT_ABERTURAPROP {"DAT_ABERTURAPROP"};
// Supplier fields
inline constexpr QLatin1StringView NRO_FORNECEDOR {"NRO_FORNECEDOR"};
inline constexpr QLatin1StringView DES_NOME {"DES_NOME"};
// Lot and item fields
inline constexpr QLatin1StringView NRO_LOTE {"NRO_LOTE"};
inline constexpr QLatin1StringView DES_LOTE {"DES_LOTE"};
inline constexpr QLatin1StringView NRO_ITEM {"NRO_ITEM"};
inline constexpr QLatin1StringView COD_PRODUTO {"COD_PRODUTO"};
inline constexpr QLatin1StringView DES_PRODUTO {"DES_PRODUTO"};
inline constexpr QLatin1StringView COD_UNIDADEMEDIDA {"COD_UNIDADEMEDIDA"};
inline constexpr QLatin1StringView DES_UNIDADEMEDIDA {"DES_UNIDADEMEDIDA"};
inline constexpr QLatin1StringView DES_ESPECIFICACAO {"DES_ESPECIFICACAO"};
inline constexpr QLatin1StringView QTD_PRODUTO {"QTD_PRODUTO"};
// Proposal fields
inline constexpr QLatin1StringView DES_MARCA {"DES_MARCA"};
inline constexpr QLatin1StringView QTD_PROPOSTA {"QTD_PROPOSTA"};
inline constexpr QLatin1StringView VLR_PROPOSTA {"VLR_PROPOSTA"};
inline constexpr QLatin1StringView VLR_TOTALPROPOSTA {"VLR_TOTALPROPOSTA"};
// Fields of the report's dataset CDS_Relatorio that take a supplier field under another name
inline constexpr QLatin1StringView COD_FORNECEDOR {"COD_FORNECEDOR"}; // NRO_FORNECEDOR
inline constexpr QLatin1StringView DES_FORNECEDOR {"DES_FORNECEDOR"}; // DES_NOME

inline constexpr QLatin1StringView INDEX_PROCESSO {"NRO_LOTE; NRO_ITEM"}; // CDS_Processo and CDS_Relatorio
inline constexpr QLatin1StringView INDEX_LOTE {"NRO_LOTE"}; // CDS_Lote

enum class Purpose
{
    Cotacao, // "Cotação de Preços", CMB_Finalidade index 0
    Licitacao // "Processo Licitatório", index 1
};

// The kinds in which fields are read, and the one vocabulary that names them in messages.
enum class Kind
{
    Text,
    LongText,
    Integer,
    Float,
    DateTime,
    Boolean,
    Date,
    Time,
    Binary,
    Unknown
};
QString kindName(Kind kind); // "texto", "inteiro", "numérico de ponto flutuante", ...
Kind kindOf(FieldType type); // the kind a field type holds as such

// Which files carry a field: every process file, or only those of one purpose.
enum class CarriedBy
{
    Every,
    Cotacao,
    Licitacao
};

// How the report copies a field into its own dataset CDS_Relatorio.
enum class ReportCopy
{
    None, // not copied
    Caption, // the main window's caption of the field, trimmed, instead of the field
    Text, // as text, cut to the report field's size
    Integer,
    Float,
    DateTime // a null stays null
};

// One field of the process record.
struct FieldRule
{
    QLatin1StringView name;
    Kind kind;
    CarriedBy carriedBy;
    // Bound to a column of the item grid: the field type itself must be of the kind (integer field,
    // string field, floating-point field), not just convertible to it.
    bool itemGrid;
    // Read by the main window when a file is opened (besides the item grid's fields).
    bool readOnOpening;
    ReportCopy copy;
    QLatin1StringView reportField; // the CDS_Relatorio field it is copied into; empty when not copied
    FieldType reportType;
    int reportSize;
};

// The process record's fields: header, purpose, supplier, lot and item, proposal fields.
std::span<const FieldRule> fields();
bool carries(const FieldRule& rule, Purpose purpose); // carried by every file or by one of that purpose
// The fields of every file, then those of the purpose when there is one, each group in table order.
QList<FieldRule> fieldsFor(std::optional<Purpose> purpose);
// The names of fieldsFor(purpose) that pass the test.
QStringList fieldNames(Purpose purpose, bool (*test)(const FieldRule&));
// A field type that the field's kind can be read from as such; a text field may still hold numbers
// or dates, which only its values tell.
bool holdsKind(FieldType type, Kind kind);

// The tallying code is compared as exact text, without trimming.
bool isLotMode(Purpose purpose, const QString& tallyingCode);
bool reportGroupsByLot(Purpose purpose, const QString& tallyingCode);

// The purpose a file was made for, from the number field it holds: NRO_COTACAO a price quotation,
// else NRO_PROCESSO a bidding process; none when it holds neither.
std::optional<Purpose> purposeFromNumberField(const ClientDataSet& dataSet);

// The body's CNPJ (NRO_CGC) as the window shows it: 99.999.999/9999-99 from the untrimmed text's
// positions; empty when the text is blank.
QString shownCnpj(const QString& cgc);

// "CP_"/"PL_" + number (at least six digits) + "_" + year (at least four digits) + "_" + supplier + ".PRO",
// with no folder part. Throws DataSetError when the supplier number holds anything but digits or
// a number is negative, so that nothing from a file can reach a path.
QString proposalFileName(Purpose purpose, qint64 number, qint64 year, const QString& supplierNumber);
bool isValidSupplierNumber(const QString& supplierNumber); // digits only, not empty
// The process number (NRO_COTACAO or NRO_PROCESSO) and the year (ANO_EXERCICIO) of dataSet's current record, which
// name the proposal file: a Portuguese message when one is negative, so that a file that can never be written back
// is refused when it is opened, not after the user's work; empty when both can name the file. Throws DataSetError
// when a field is missing or its value does not convert.
QString checkProcessNumbers(const ClientDataSet& dataSet, Purpose purpose);
// The supplier number a stored or typed text holds: blanks and control characters removed from both ends, other
// spaces (a no-break space) kept, so that such a number is refused rather than mended. The one trim of supplier
// numbers, wherever they come from.
QString supplierNumberOf(const QString& text);
// A supplier number of 11 characters is a CNPF, of any other length a CNPJ.
bool isCnpfNumber(const QString& supplierNumber);
// The check digits of the CNPF or CNPJ that the number is, by its length, hold.
bool supplierCheckDigitsHold(const QString& supplierNumber);
// The first record of dataSet (counted from 1, in its order) whose NRO_FORNECEDOR, trimmed of blanks,
// is not supplierNumber, and dataSet stands on it; 0 when every record names that supplier.
int recordOfAnotherSupplier(ClientDataSet& dataSet, const QString& supplierNumber);

// Characters the brand and the supplier's name may have: the entry fields take 100.
inline constexpr int TEXT_LENGTH = 100; // DES_MARCA, DES_NOME

// Why text cannot go into a text field of the proposal file that takes maxLength characters of
// Windows-1252, starting with subject ("a marca tem 101 caracteres; cabem 100."); empty when it can.
QString storableTextProblem(const QString& subject, const QString& text, int maxLength = TEXT_LENGTH);

// Writes the supplier's number and name into every record of processo, in its current order, each
// record edited and posted: what opening a process file does once the supplier is confirmed.
void writeSupplier(ClientDataSet& processo, const QString& number, const QString& name);

// Defines the two persistent fields of CDS_Lote (NRO_LOTE small integer shown "0000" and centred,
// DES_LOTE string 100) on a closed dataset.
void defineLotFields(ClientDataSet& lote);
// Creates lote (closed, with the lot fields) and fills it with one record per NRO_LOTE of processo, in
// processo's current order, DES_LOTE from the lot's first item. Afterwards both stand on their first record.
void buildLotDataSet(ClientDataSet& processo, ClientDataSet& lote);

// The fields that the item grid binds and the kinds they must have; an empty string when every one is present
// with its kind, otherwise the Portuguese message that names what is wrong.
QString checkItemGridFields(const ClientDataSet& dataSet);
// Fields of the process record for that purpose, other than the item grid's, that dataSet lacks
// (those of every file first).
QStringList missingPurposeFields(const ClientDataSet& dataSet, Purpose purpose);

} // namespace ProcessRecord
