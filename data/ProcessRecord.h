#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;

// The record layout shared by process files, CDS_Processo and proposal files, and the rules
// that hang on it: lot or item mode, the report's lot grouping, the proposal file name, the lot dataset.
namespace ProcessRecord {

// Header fields
inline constexpr char DES_TIPOENTIDADE[] = "DES_TIPOENTIDADE";
inline constexpr char DES_MUNICIPIO[] = "DES_MUNICIPIO";
inline constexpr char NRO_CGC[] = "NRO_CGC";
inline constexpr char ANO_EXERCICIO[] = "ANO_EXERCICIO";
inline constexpr char IDT_TIPOAPURACAO[] = "IDT_TIPOAPURACAO";
inline constexpr char DES_TIPOAPURACAO[] = "DES_TIPOAPURACAO";
inline constexpr char DES_OBJETO[] = "DES_OBJETO";
// Purpose fields: price quotation
inline constexpr char NRO_COTACAO[] = "NRO_COTACAO";
inline constexpr char DAT_COTACAO[] = "DAT_COTACAO";
// Purpose fields: bidding process
inline constexpr char NRO_PROCESSO[] = "NRO_PROCESSO";
inline constexpr char DAT_PROCESSO[] = "DAT_PROCESSO";
inline constexpr char DES_MODALIDADE[] = "DES_MODALIDADE";
inline constexpr char SEQ_MODALIDADELICITACAO[] = "SEQ_MODALIDADELICITACAO";
inline constexpr char DAT_ENTREGA[] = "DAT_ENTREGA";
inline constexpr char DAT_ABERTURADOC[] = "DAT_ABERTURADOC";
inline constexpr char DAT_ABERTURAPROP[] = "DAT_ABERTURAPROP";
// Supplier fields
inline constexpr char NRO_FORNECEDOR[] = "NRO_FORNECEDOR";
inline constexpr char DES_NOME[] = "DES_NOME";
// Lot and item fields
inline constexpr char NRO_LOTE[] = "NRO_LOTE";
inline constexpr char DES_LOTE[] = "DES_LOTE";
inline constexpr char NRO_ITEM[] = "NRO_ITEM";
inline constexpr char COD_PRODUTO[] = "COD_PRODUTO";
inline constexpr char DES_PRODUTO[] = "DES_PRODUTO";
inline constexpr char COD_UNIDADEMEDIDA[] = "COD_UNIDADEMEDIDA";
inline constexpr char DES_UNIDADEMEDIDA[] = "DES_UNIDADEMEDIDA";
inline constexpr char DES_ESPECIFICACAO[] = "DES_ESPECIFICACAO";
inline constexpr char QTD_PRODUTO[] = "QTD_PRODUTO";
// Proposal fields
inline constexpr char DES_MARCA[] = "DES_MARCA";
inline constexpr char QTD_PROPOSTA[] = "QTD_PROPOSTA";
inline constexpr char VLR_PROPOSTA[] = "VLR_PROPOSTA";
inline constexpr char VLR_TOTALPROPOSTA[] = "VLR_TOTALPROPOSTA";

inline constexpr char INDEX_PROCESSO[] = "NRO_LOTE; NRO_ITEM"; // CDS_Processo and CDS_Relatorio
inline constexpr char INDEX_LOTE[] = "NRO_LOTE"; // CDS_Lote

enum class Purpose
{
    Cotacao, // "Cotação de Preços", CMB_Finalidade index 0
    Licitacao // "Processo Licitatório", index 1
};

// The tallying code is compared as exact text, without trimming.
bool isLotMode(Purpose purpose, const QString& tallyingCode);
bool reportGroupsByLot(Purpose purpose, const QString& tallyingCode);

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

// Defines the two persistent fields of CDS_Lote (NRO_LOTE small integer shown "0000" and centred,
// DES_LOTE string 100) on a closed dataset.
void defineLotFields(ClientDataSet& lote);
// Creates lote (closed, with the lot fields) and fills it with one record per NRO_LOTE of processo, in
// processo's current order, DES_LOTE from the lot's first item. Afterwards both stand on their first record.
void buildLotDataSet(ClientDataSet& processo, ClientDataSet& lote);

// The fields that the item grid binds and the kinds they must have; an empty string when every one is present
// with its kind, otherwise the Portuguese message that names what is wrong.
QString checkItemGridFields(const ClientDataSet& dataSet);
// Fields of the process record for that purpose, other than the item grid's, that dataSet lacks.
QStringList missingPurposeFields(const ClientDataSet& dataSet, Purpose purpose);

} // namespace ProcessRecord
