/*
 * Applies the rules that hang on the process record's fields: which tallying codes work by lot,
 * how a proposal file is named, how the lots are drawn from the items, and which fields a loaded
 * dataset must have. Nothing is kept between calls. The check functions return text or a list for
 * the caller to act on, while proposalFileName throws. checkProcessNumbers tests the same sign
 * rule as proposalFileName, so a dataset can be turned down before a name is needed.
 * buildLotDataSet calls defineLotFields itself and moves the current record of both datasets.
 */
#include "data/ProcessRecord.h"

#include "data/ClientDataSet.h"
#include "data/DataSetError.h"

#include <QCoreApplication>

namespace {

// The context must stay the same as in the QT_TRANSLATE_NOOP entries below, or their texts would
// not be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("ProcessRecord", text);
}

// The three type families are tested first and the switch names the rest. A type outside both
// still gets a word, so a message built from it stays complete.
QString kindName(FieldType type)
{
    if (isIntegerType(type))
        return tr("inteiro");
    if (isFloatType(type))
        return tr("numérico de ponto flutuante");
    if (isStringType(type))
        return tr("texto");
    switch (type) {
    case FieldType::Boolean:
        return tr("lógico");
    case FieldType::Date:
        return tr("data");
    case FieldType::Time:
        return tr("hora");
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset:
        return tr("data e hora");
    case FieldType::Memo:
    case FieldType::WideMemo:
        return tr("texto longo (memo)");
    case FieldType::Blob:
        return tr("binário");
    default:
        return tr("desconhecido");
    }
}

// Pads but never cuts: with width 6, 42 becomes "000042" and 1234567 stays whole. A minus sign
// would end up behind the zeros, as in "0000-5", so proposalFileName refuses negatives first.
QString padded(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

namespace ProcessRecord {

// Code "5" is lot mode for either purpose, though the report is not grouped by lot for it.
bool isLotMode(Purpose purpose, const QString& tallyingCode)
{
    return reportGroupsByLot(purpose, tallyingCode) || tallyingCode == u"5";
}

// The same code counts differently by purpose: "2" groups a Cotacao but not a Licitacao, and "4"
// the reverse.
bool reportGroupsByLot(Purpose purpose, const QString& tallyingCode)
{
    return (purpose == Purpose::Cotacao && tallyingCode == u"2")
        || (purpose == Purpose::Licitacao && tallyingCode == u"4");
}

bool isValidSupplierNumber(const QString& supplierNumber)
{
    if (supplierNumber.isEmpty())
        return false;
    for (QChar c : supplierNumber) {
        // Compares with the ASCII range because QChar::isDigit also accepts digits of other
        // scripts. Dots and path separators fall outside it too.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString proposalFileName(Purpose purpose, qint64 number, qint64 year, const QString& supplierNumber)
{
    // The trimmed text is both what is checked and what enters the name, so " 17 " works as "17";
    // the message shows the text as it was given.
    const QString supplier = supplierNumber.trimmed();
    if (!isValidSupplierNumber(supplier))
        throw DataSetError(tr("O número do fornecedor \"%1\" não pode formar o nome do arquivo de propostas: "
                              "ele deve conter apenas dígitos.")
                               .arg(supplierNumber));
    if (number < 0 || year < 0)
        throw DataSetError(tr("O número (%1) e o ano (%2) do processo não podem formar o nome do arquivo de propostas.")
                               .arg(number)
                               .arg(year));
    const QString prefix = purpose == Purpose::Cotacao ? QStringLiteral("CP_") : QStringLiteral("PL_");
    // For a Cotacao with number 42, year 2024 and supplier "17" this is CP_000042_2024_17.PRO.
    return prefix + padded(number, 6) + u'_' + padded(year, 4) + u'_' + supplier + QStringLiteral(".PRO");
}

// Zero passes for both values. The number is checked first, so when both are negative the message
// speaks of the number alone.
QString checkProcessNumbers(const ClientDataSet& dataSet, Purpose purpose)
{
    const QString numberField = QString::fromLatin1(purpose == Purpose::Cotacao ? NRO_COTACAO : NRO_PROCESSO);
    const qint64 number = dataSet.fieldByName(numberField).asInteger();
    const qint64 year = dataSet.fieldByName(QString::fromLatin1(ANO_EXERCICIO)).asInteger();
    if (number < 0)
        return tr("O número do processo (%1 = %2) é negativo: com ele não se forma o nome do arquivo de propostas.")
            .arg(numberField)
            .arg(number);
    if (year < 0)
        return tr("O ano do exercício (%1 = %2) é negativo: com ele não se forma o nome do arquivo de propostas.")
            .arg(QString::fromLatin1(ANO_EXERCICIO))
            .arg(year);
    return {};
}

void defineLotFields(ClientDataSet& lote)
{
    lote.close();
    lote.clearFieldDefs();
    lote.addFieldDef(QString::fromLatin1(NRO_LOTE), FieldType::SmallInt);
    lote.addFieldDef(QString::fromLatin1(DES_LOTE), FieldType::String, 100);
    lote.setIndexFieldNames(QString::fromLatin1(INDEX_LOTE));
    // The display settings of created fields outlive close(), so set them once on a created dataset.
    lote.createDataSet();
    Field& number = lote.fieldByName(QString::fromLatin1(NRO_LOTE));
    number.setDisplayFormat(QStringLiteral("0000"));
    number.setAlignment(Qt::AlignHCenter);
    // Left closed, as buildLotDataSet creates the dataset again itself.
    lote.close();
}

// Walks the items once and adds a lot when its number is first met: items of lots 1, 2, 1 give two
// records. Whatever lote held before is replaced, and an empty processo leaves it empty.
void buildLotDataSet(ClientDataSet& processo, ClientDataSet& lote)
{
    defineLotFields(lote);
    lote.createDataSet();
    Field& lotNumber = lote.fieldByName(QString::fromLatin1(NRO_LOTE));
    Field& lotText = lote.fieldByName(QString::fromLatin1(DES_LOTE));
    // These references are taken once and read anew on each pass, when they give the values of the
    // item processo then stands on.
    Field& itemLot = processo.fieldByName(QString::fromLatin1(NRO_LOTE));
    Field& itemLotText = processo.fieldByName(QString::fromLatin1(DES_LOTE));
    processo.disableControls();
    try {
        for (processo.first(); !processo.eof(); processo.next()) {
            const qint64 lot = itemLot.asInteger();
            // Searches all lots added so far, so items of one lot need not be adjacent. Later
            // items of a known lot are skipped, even when their DES_LOTE differs.
            if (lote.locate(QString::fromLatin1(NRO_LOTE), lot))
                continue;
            lote.append();
            lotNumber.setAsInteger(lot);
            lotText.setAsString(itemLotText.asString());
            lote.post();
        }
    } catch (...) {
        // Without this an exception from the loop would leave the controls of processo disabled.
        // The lots already posted remain in lote.
        processo.enableControls();
        throw;
    }
    processo.enableControls();
    lote.first();
    processo.first();
}

// Collects a line for each field that is absent or of the wrong kind, so one message shows the
// whole extent of the problem.
QString checkItemGridFields(const ClientDataSet& dataSet)
{
    struct Requirement
    {
        const char* name;
        // The predicate decides, and kind is only its wording for the message. It is kept
        // untranslated because the table is built once; tr() translates it when a message is made.
        bool (*accepts)(FieldType);
        const char* kind;
    };
    static const Requirement requirements[] = {
        {NRO_ITEM, isIntegerType, QT_TRANSLATE_NOOP("ProcessRecord", "inteiro")},
        {COD_PRODUTO, isIntegerType, QT_TRANSLATE_NOOP("ProcessRecord", "inteiro")},
        {DES_PRODUTO, isStringType, QT_TRANSLATE_NOOP("ProcessRecord", "texto")},
        {DES_UNIDADEMEDIDA, isStringType, QT_TRANSLATE_NOOP("ProcessRecord", "texto")},
        {QTD_PRODUTO, isFloatType, QT_TRANSLATE_NOOP("ProcessRecord", "numérico de ponto flutuante")},
        {QTD_PROPOSTA, isFloatType, QT_TRANSLATE_NOOP("ProcessRecord", "numérico de ponto flutuante")},
        {VLR_PROPOSTA, isFloatType, QT_TRANSLATE_NOOP("ProcessRecord", "numérico de ponto flutuante")},
        {VLR_TOTALPROPOSTA, isFloatType, QT_TRANSLATE_NOOP("ProcessRecord", "numérico de ponto flutuante")},
    };
    // A closed dataset gets this single message and its fields are not examined.
    if (!dataSet.isActive())
        return tr("O arquivo não está aberto.");
    QStringList problems;
    for (const Requirement& r : requirements) {
        const Field* field = dataSet.findField(QString::fromLatin1(r.name));
        if (!field)
            problems.append(tr("O arquivo não tem o campo %1, que a grade de itens exige.").arg(QLatin1String(r.name)));
        else if (!r.accepts(field->dataType()))
            problems.append(tr("O campo %1 do arquivo é do tipo %2, mas a grade de itens exige um campo %3.")
                                .arg(QLatin1String(r.name), kindName(field->dataType()), tr(r.kind)));
    }
    return problems.join(u'\n');
}

// Looks for names alone and does not check types. The result lists the common fields first, then
// those of the purpose; an empty list means that none is missing.
QStringList missingPurposeFields(const ClientDataSet& dataSet, Purpose purpose)
{
    static const char* const common[]
        = {DES_TIPOENTIDADE, DES_MUNICIPIO, NRO_CGC,  ANO_EXERCICIO, IDT_TIPOAPURACAO,  DES_TIPOAPURACAO,  DES_OBJETO,
           NRO_FORNECEDOR,   DES_NOME,      NRO_LOTE, DES_LOTE,      DES_ESPECIFICACAO, COD_UNIDADEMEDIDA, DES_MARCA};
    static const char* const cotacao[] = {NRO_COTACAO, DAT_COTACAO};
    static const char* const licitacao[] = {NRO_PROCESSO, DAT_PROCESSO,    DES_MODALIDADE,  SEQ_MODALIDADELICITACAO,
                                            DAT_ENTREGA,  DAT_ABERTURADOC, DAT_ABERTURAPROP};
    QStringList missing;
    for (const char* name : common) {
        if (!dataSet.findField(QString::fromLatin1(name)))
            missing.append(QString::fromLatin1(name));
    }
    // Just the list of the given purpose is searched, so a quotation is not faulted for lacking
    // NRO_PROCESSO.
    if (purpose == Purpose::Cotacao) {
        for (const char* name : cotacao) {
            if (!dataSet.findField(QString::fromLatin1(name)))
                missing.append(QString::fromLatin1(name));
        }
    } else {
        for (const char* name : licitacao) {
            if (!dataSet.findField(QString::fromLatin1(name)))
                missing.append(QString::fromLatin1(name));
        }
    }
    return missing;
}

} // namespace ProcessRecord
