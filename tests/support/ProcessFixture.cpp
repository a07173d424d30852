/*
 * Builds in memory the datasets that tests use as an opened process file. make defines the fields
 * for one purpose, creates the dataset and then appends one record per Item, repeating the same
 * process and supplier values on each record, as the file format is flat. setObject rewrites one
 * field of a dataset built that way. The order in make matters: field definitions and index first,
 * then createDataSet, then the records. Both functions leave the cursor on the first record, so a
 * caller can read at once.
 */
#include "support/ProcessFixture.h"

#include "data/ClientDataSet.h"
#include "proposal/ProposalRules.h"

using namespace Qt::StringLiterals;

namespace ProcessFixture {

// Sets just the four values that tests vary and leaves the other members at the defaults in the
// header. For example, item(2, 5, 10, 1.5) is item 5 of lot 2 with 10 units at 1.5, brand
// "Escrevix" and a process quantity of 1000.
Item item(int lote, int numero, double quantidade, double valor)
{
    Item result;
    result.lote = lote;
    result.item = numero;
    result.quantidade = quantidade;
    result.valor = valor;
    return result;
}

// tipoApuracao is stored as given, in a field one character wide; DES_TIPOAPURACAO holds the same
// text whatever the code, so the two need not agree. An empty items list gives an open dataset
// with its fields and no records.
std::unique_ptr<ClientDataSet> make(Purpose purpose, const QString& tipoApuracao, const QList<Item>& items)
{
    auto dataSet = std::make_unique<ClientDataSet>();
    ClientDataSet& ds = *dataSet;
    ds.addFieldDef(QStringLiteral("DES_TIPOENTIDADE"), FieldType::String, 100);
    ds.addFieldDef(QStringLiteral("DES_MUNICIPIO"), FieldType::String, 60);
    ds.addFieldDef(QStringLiteral("NRO_CGC"), FieldType::String, 14);
    ds.addFieldDef(QStringLiteral("ANO_EXERCICIO"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("IDT_TIPOAPURACAO"), FieldType::String, 1);
    ds.addFieldDef(QStringLiteral("DES_TIPOAPURACAO"), FieldType::String, 60);
    ds.addFieldDef(QStringLiteral("DES_OBJETO"), FieldType::Memo);
    // The number and date fields exist for one purpose or the other, not both. The branch that
    // fills them further down must follow the same split, or it would ask for a field that was not
    // defined.
    if (purpose == Purpose::Cotacao) {
        ds.addFieldDef(QStringLiteral("NRO_COTACAO"), FieldType::Integer);
        ds.addFieldDef(QStringLiteral("DAT_COTACAO"), FieldType::DateTime);
    } else {
        ds.addFieldDef(QStringLiteral("NRO_PROCESSO"), FieldType::Integer);
        ds.addFieldDef(QStringLiteral("DAT_PROCESSO"), FieldType::DateTime);
        ds.addFieldDef(QStringLiteral("DES_MODALIDADE"), FieldType::String, 60);
        ds.addFieldDef(QStringLiteral("SEQ_MODALIDADELICITACAO"), FieldType::Integer);
        ds.addFieldDef(QStringLiteral("DAT_ENTREGA"), FieldType::DateTime);
        ds.addFieldDef(QStringLiteral("DAT_ABERTURADOC"), FieldType::DateTime);
        ds.addFieldDef(QStringLiteral("DAT_ABERTURAPROP"), FieldType::DateTime);
    }
    ds.addFieldDef(QStringLiteral("NRO_FORNECEDOR"), FieldType::String, 14);
    ds.addFieldDef(QStringLiteral("DES_NOME"), FieldType::String, 100);
    ds.addFieldDef(QStringLiteral("NRO_LOTE"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("DES_LOTE"), FieldType::String, 100);
    ds.addFieldDef(QStringLiteral("NRO_ITEM"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("COD_PRODUTO"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("DES_PRODUTO"), FieldType::String, 100);
    ds.addFieldDef(QStringLiteral("COD_UNIDADEMEDIDA"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("DES_UNIDADEMEDIDA"), FieldType::String, 20);
    ds.addFieldDef(QStringLiteral("DES_ESPECIFICACAO"), FieldType::Memo);
    ds.addFieldDef(QStringLiteral("QTD_PRODUTO"), FieldType::Float);
    ds.addFieldDef(QStringLiteral("DES_MARCA"), FieldType::String, 100);
    ds.addFieldDef(QStringLiteral("QTD_PROPOSTA"), FieldType::Float);
    ds.addFieldDef(QStringLiteral("VLR_PROPOSTA"), FieldType::Currency);
    ds.addFieldDef(QStringLiteral("VLR_TOTALPROPOSTA"), FieldType::Currency);
    // Records are read in lot and item order whatever the order of items: given (lot 2, item 1)
    // and then (lot 1, item 3), the first record is lot 1, item 3.
    ds.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    ds.createDataSet();

    // Picks the setter from the type held by the QVariant, not from the field's type. Whatever is
    // not a string, double or date-time goes through toLongLong, so a value of a further type
    // needs its own branch here.
    const auto set = [&](QLatin1StringView name, const QVariant& value) {
        Field& field = ds.fieldByName(name);
        if (value.typeId() == QMetaType::QString) {
            field.setAsString(value.toString());
        } else if (value.typeId() == QMetaType::Double) {
            field.setAsFloat(value.toDouble());
        } else if (value.typeId() == QMetaType::QDateTime) {
            field.setAsDateTime(value.toDateTime());
        } else {
            field.setAsInteger(value.toLongLong());
        }
    };
    // COD_PRODUTO is 4000 plus the item number, so item 3 gets 4003, and items with the same
    // number in two lots share a product code.
    for (const Item& item : items) {
        ds.append();
        set("DES_TIPOENTIDADE"_L1, QStringLiteral("Prefeitura Municipal de Vale Verde"));
        set("DES_MUNICIPIO"_L1, QStringLiteral("Vale Verde"));
        set("NRO_CGC"_L1, QStringLiteral("12345678000195"));
        set("ANO_EXERCICIO"_L1, 2026);
        set("IDT_TIPOAPURACAO"_L1, tipoApuracao);
        set("DES_TIPOAPURACAO"_L1, QStringLiteral("Menor preço por lote"));
        set("DES_OBJETO"_L1, QStringLiteral("Aquisição de material de expediente para as escolas municipais."));
        // The date-times are built in UTC, so they are the same in whatever time zone the tests
        // run.
        if (purpose == Purpose::Cotacao) {
            set("NRO_COTACAO"_L1, 123);
            set("DAT_COTACAO"_L1, QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC));
        } else {
            set("NRO_PROCESSO"_L1, 45);
            set("DAT_PROCESSO"_L1, QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
            set("DES_MODALIDADE"_L1, QStringLiteral("Pregão Presencial"));
            set("SEQ_MODALIDADELICITACAO"_L1, 7);
            set("DAT_ENTREGA"_L1, QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
            set("DAT_ABERTURADOC"_L1, QDateTime(QDate(2026, 4, 2), QTime(10, 15), Qt::UTC));
        }
        set("NRO_FORNECEDOR"_L1, QStringLiteral("11222333000181"));
        set("DES_NOME"_L1, QStringLiteral("Papelaria Central Ltda"));
        set("NRO_LOTE"_L1, item.lote);
        set("DES_LOTE"_L1,
            item.descricaoLote.isEmpty() ? QStringLiteral("Lote %1").arg(item.lote) : item.descricaoLote);
        set("NRO_ITEM"_L1, item.item);
        set("COD_PRODUTO"_L1, 4000 + item.item);
        set("DES_PRODUTO"_L1, item.descricao);
        set("COD_UNIDADEMEDIDA"_L1, 1);
        set("DES_UNIDADEMEDIDA"_L1, QStringLiteral("UN"));
        set("DES_ESPECIFICACAO"_L1, item.especificacao);
        set("QTD_PRODUTO"_L1, item.quantidadeProcesso);
        set("DES_MARCA"_L1, item.marca);
        // Skipping the call leaves the field null, which differs from a stored 0. The total below
        // is still computed from item.quantidade, null or not.
        if (!item.quantidadeNula) {
            set("QTD_PROPOSTA"_L1, item.quantidade);
        }
        set("VLR_PROPOSTA"_L1, item.valor);
        set("VLR_TOTALPROPOSTA"_L1, ProposalRules::roundedTotal(item.quantidade, item.valor));
        ds.post();
    }
    // Appending leaves the cursor on the record posted last, so it is moved back for the caller.
    ds.first();
    return dataSet;
}

// DES_OBJETO is not part of the index make sets, so posting a record does not move it and next()
// goes on to the one after it.
void setObject(ClientDataSet& dataSet, const QString& objeto)
{
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        dataSet.edit();
        dataSet.fieldByName(QStringLiteral("DES_OBJETO")).setAsString(objeto);
        dataSet.post();
    }
    dataSet.first();
}

} // namespace ProcessFixture
