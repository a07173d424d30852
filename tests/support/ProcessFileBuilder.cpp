/*
 * Builds a data packet in memory, one record per item, and writes it to disk. The constructor
 * fixes the columns from the header's purpose and sets the sort order and locale; addItem then
 * fills a record by column name, and write hands the packet to PacketWriter. The header is copied,
 * so the columns chosen at construction and the branch addItem takes stay in step. Numbers are
 * stored even when they are 0, whereas empty texts and invalid dates stay null.
 */
#include "support/ProcessFileBuilder.h"

#include "data/CodePage.h"
#include "data/PacketValue.h"
#include "data/PacketWriter.h"

namespace PR = ProcessRecord;

namespace {

// One field of the layout. The width is given for strings and memos and is 0 for the numeric and
// date types.
struct Column
{
    QLatin1StringView name;
    FieldType type;
    int width;
};

// The purpose fields of a quotation or of a bidding process sit after the header fields.
constexpr Column HeaderColumns[] = {
    {PR::DES_TIPOENTIDADE, FieldType::String, 100}, {PR::DES_MUNICIPIO, FieldType::String, 60},
    {PR::NRO_CGC, FieldType::String, 14},           {PR::ANO_EXERCICIO, FieldType::Integer, 0},
    {PR::IDT_TIPOAPURACAO, FieldType::String, 1},   {PR::DES_TIPOAPURACAO, FieldType::String, 60},
    {PR::DES_OBJETO, FieldType::Memo, 1},
};
// Either these or LicitacaoColumns go into a packet, never both, so the item fields start at index
// 9 here and at 14 there.
constexpr Column CotacaoColumns[]
    = {{PR::NRO_COTACAO, FieldType::Integer, 0}, {PR::DAT_COTACAO, FieldType::DateTime, 0}};
constexpr Column LicitacaoColumns[] = {
    {PR::NRO_PROCESSO, FieldType::Integer, 0},      {PR::DAT_PROCESSO, FieldType::DateTime, 0},
    {PR::DES_MODALIDADE, FieldType::String, 60},    {PR::SEQ_MODALIDADELICITACAO, FieldType::Integer, 0},
    {PR::DAT_ENTREGA, FieldType::DateTime, 0},      {PR::DAT_ABERTURADOC, FieldType::DateTime, 0},
    {PR::DAT_ABERTURAPROP, FieldType::DateTime, 0},
};
constexpr Column ItemColumns[] = {
    {PR::NRO_FORNECEDOR, FieldType::String, 14},    {PR::DES_NOME, FieldType::String, 100},
    {PR::NRO_LOTE, FieldType::Integer, 0},          {PR::DES_LOTE, FieldType::String, 100},
    {PR::NRO_ITEM, FieldType::Integer, 0},          {PR::COD_PRODUTO, FieldType::Integer, 0},
    {PR::DES_PRODUTO, FieldType::String, 100},      {PR::COD_UNIDADEMEDIDA, FieldType::Integer, 0},
    {PR::DES_UNIDADEMEDIDA, FieldType::String, 20}, {PR::DES_ESPECIFICACAO, FieldType::Memo, 1},
    {PR::QTD_PRODUTO, FieldType::Float, 0},         {PR::DES_MARCA, FieldType::String, 100},
    {PR::QTD_PROPOSTA, FieldType::Float, 0},        {PR::VLR_PROPOSTA, FieldType::Float, 0},
    {PR::VLR_TOTALPROPOSTA, FieldType::Float, 0},
};

constexpr int LcidPortugueseBrazil = 1046;

} // namespace

ProcessFileBuilder::ProcessFileBuilder(const Header& header)
    : m_header(header)
{
    // The fields' code page comes from the same LCID that is stored as a parameter below, so the
    // text bytes and the declared locale agree.
    const int codePage = CodePage::fromLcid(LcidPortugueseBrazil);
    QList<PacketField> fields;
    const auto add = [&](const auto& columns) {
        for (const Column& column : columns) {
            fields.append(DataPacket::makeField(column.name, column.type, column.width, codePage));
        }
    };
    add(HeaderColumns);
    if (header.purpose == PR::Purpose::Cotacao)
        add(CotacaoColumns);
    else
        add(LicitacaoColumns);
    add(ItemColumns);
    // The fields must be in place before columnOf can find the positions for DEFAULT_ORDER.
    m_packet.setFields(fields);

    // Positions count from 1. In a bidding process the lot is at index 16 and the item at 18, so
    // the order is 17, 19; in a quotation it is 12, 14.
    const auto position = [this](QLatin1StringView name) { return qint64(m_packet.columnOf(name) + 1); };
    m_packet.setParams({PacketParam::fromArray("DEFAULT_ORDER", 2, {position(PR::NRO_LOTE), position(PR::NRO_ITEM)}),
                        PacketParam::fromInt("LCID", LcidPortugueseBrazil)});
}

void ProcessFileBuilder::reserve(int items)
{
    // The count is widened to qsizetype before the multiplication, so the product is not computed
    // in int.
    m_packet.records().reserve(items, qsizetype(items) * 64);
}

void ProcessFileBuilder::addItem(const Item& item)
{
    const int row = m_packet.appendRecord();
    const auto column = [this](QLatin1StringView name) { return m_packet.columnOf(name); };
    const Header& h = m_header;

    setText(row, column(PR::DES_TIPOENTIDADE), h.entity);
    setText(row, column(PR::DES_MUNICIPIO), h.municipality);
    setText(row, column(PR::NRO_CGC), h.cgc);
    setInteger(row, column(PR::ANO_EXERCICIO), h.year);
    setText(row, column(PR::IDT_TIPOAPURACAO), h.tallyingCode);
    setText(row, column(PR::DES_TIPOAPURACAO), h.tallyingDescription);
    setText(row, column(PR::DES_OBJETO), h.object);
    // The branch must match the constructor's: the packet has no columns for the other purpose.
    if (h.purpose == PR::Purpose::Cotacao) {
        setInteger(row, column(PR::NRO_COTACAO), h.number);
        setDateTime(row, column(PR::DAT_COTACAO), h.date);
    } else {
        setInteger(row, column(PR::NRO_PROCESSO), h.number);
        setDateTime(row, column(PR::DAT_PROCESSO), h.date);
        setText(row, column(PR::DES_MODALIDADE), h.modality);
        setInteger(row, column(PR::SEQ_MODALIDADELICITACAO), h.modalitySequence);
        setDateTime(row, column(PR::DAT_ENTREGA), h.delivery);
        setDateTime(row, column(PR::DAT_ABERTURADOC), h.documentsOpening);
        setDateTime(row, column(PR::DAT_ABERTURAPROP), h.proposalsOpening);
    }
    setText(row, column(PR::NRO_FORNECEDOR), h.supplierNumber);
    setText(row, column(PR::DES_NOME), h.supplierName);

    setInteger(row, column(PR::NRO_LOTE), item.lot);
    setText(row, column(PR::DES_LOTE), item.lotDescription);
    setInteger(row, column(PR::NRO_ITEM), item.item);
    setInteger(row, column(PR::COD_PRODUTO), item.productCode);
    setText(row, column(PR::DES_PRODUTO), item.product);
    setInteger(row, column(PR::COD_UNIDADEMEDIDA), item.unitCode);
    setText(row, column(PR::DES_UNIDADEMEDIDA), item.unit);
    setText(row, column(PR::DES_ESPECIFICACAO), item.especificacao);
    setFloat(row, column(PR::QTD_PRODUTO), item.quantity);
    setText(row, column(PR::DES_MARCA), item.brand);
    // An item without a proposal gets 0, not null, in its proposed quantity, price and total,
    // while its empty brand stays null.
    setFloat(row, column(PR::QTD_PROPOSTA), item.proposedQuantity);
    setFloat(row, column(PR::VLR_PROPOSTA), item.unitPrice);
    setFloat(row, column(PR::VLR_TOTALPROPOSTA), item.total);
}

// *error is set only on failure and may be left out; on success it keeps its old content.
bool ProcessFileBuilder::write(const QString& fileName, PacketFormat format, QString* error) const
{
    PacketWriter writer;
    if (writer.write(fileName, m_packet, format))
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

// Empty texts stay null, as the body's system leaves the supplier and brand of an exported process.
void ProcessFileBuilder::setText(int row, int column, const QString& text)
{
    if (text.isEmpty())
        return;
    QByteArray bytes;
    (void)CodePage::encode(m_packet.codePage(), text, bytes);
    m_packet.records().setBytes(row, column, bytes);
}

void ProcessFileBuilder::setInteger(int row, int column, qint64 value)
{
    // setFixed takes the address of the value, so the variable must have the field's own size: a
    // 32-bit integer here, a double in the methods below. A value beyond 32 bits loses its upper
    // part.
    const auto narrow = qint32(value);
    m_packet.records().setFixed(row, column, &narrow);
}

void ProcessFileBuilder::setFloat(int row, int column, double value)
{
    m_packet.records().setFixed(row, column, &value);
}

void ProcessFileBuilder::setDateTime(int row, int column, const QDateTime& value)
{
    // Returning early leaves the field null, as happens with the default proposalsOpening.
    if (!value.isValid())
        return;
    const double ms = PacketValue::msFromDateTime(value);
    m_packet.records().setFixed(row, column, &ms);
}
