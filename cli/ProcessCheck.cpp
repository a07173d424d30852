#include "cli/ProcessCheck.h"

#include "cli/PacketText.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/DataSetError.h"
#include "platform/CheckDigits.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"

#include <QRegularExpression>

#include <iterator>
#include <span>
#include <stdexcept>

namespace PR = ProcessRecord;

namespace {

enum class Kind
{
    Text,
    Integer,
    DateTime
};

struct FieldRule
{
    const char* name;
    Kind kind;
};

// The item grid's eight fields are left to ProcessRecord::checkItemGridFields, which knows their stricter kinds.
constexpr FieldRule CommonFields[] = {
    {PR::DES_TIPOENTIDADE, Kind::Text},  {PR::DES_MUNICIPIO, Kind::Text},    {PR::NRO_CGC, Kind::Text},
    {PR::ANO_EXERCICIO, Kind::Integer},  {PR::IDT_TIPOAPURACAO, Kind::Text}, {PR::DES_TIPOAPURACAO, Kind::Text},
    {PR::DES_OBJETO, Kind::Text},        {PR::NRO_FORNECEDOR, Kind::Text},   {PR::DES_NOME, Kind::Text},
    {PR::NRO_LOTE, Kind::Integer},       {PR::DES_LOTE, Kind::Text},         {PR::COD_UNIDADEMEDIDA, Kind::Integer},
    {PR::DES_ESPECIFICACAO, Kind::Text}, {PR::DES_MARCA, Kind::Text},
};

constexpr FieldRule CotacaoFields[] = {{PR::NRO_COTACAO, Kind::Integer}, {PR::DAT_COTACAO, Kind::DateTime}};

constexpr FieldRule LicitacaoFields[] = {
    {PR::NRO_PROCESSO, Kind::Integer},      {PR::DAT_PROCESSO, Kind::DateTime},
    {PR::DES_MODALIDADE, Kind::Text},       {PR::SEQ_MODALIDADELICITACAO, Kind::Integer},
    {PR::DAT_ENTREGA, Kind::DateTime},      {PR::DAT_ABERTURADOC, Kind::DateTime},
    {PR::DAT_ABERTURAPROP, Kind::DateTime},
};

QString purposeName(PR::Purpose purpose)
{
    return purpose == PR::Purpose::Cotacao ? QStringLiteral("Cotação de Preços")
                                           : QStringLiteral("Processo Licitatório");
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("texto");
    case Kind::Integer:
        return QStringLiteral("inteiro");
    case Kind::DateTime:
        return QStringLiteral("data e hora");
    }
    return {};
}

bool hasKind(FieldType type, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return type != FieldType::Blob && type != FieldType::Adt && type != FieldType::Unknown;
    case Kind::Integer:
        return isIntegerType(type);
    case Kind::DateTime:
        return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime
            || type == FieldType::SqlTimeStamp || type == FieldType::SqlTimeStampOffset;
    }
    return false;
}

QString typeOf(const ClientDataSet& dataSet, const QString& name)
{
    const DataPacket& packet = dataSet.packet();
    const int column = packet.columnOf(name);
    return column < 0 ? QString() : PacketText::typeName(packet.fields().at(column));
}

} // namespace

ProcessCheck::ProcessCheck(ClientDataSet& dataSet, std::optional<ProcessRecord::Purpose> purpose)
    : m_dataSet(dataSet)
    , m_purpose(purpose)
{
}

void ProcessCheck::run()
{
    choosePurpose();
    checkFields();
    checkKinds();
    if (m_dataSet.isEmpty()) {
        m_findings.append(QStringLiteral("O arquivo não tem nenhum registro."));
        return;
    }
    // Without the lot or the item number the items have no order; the missing field is already reported.
    if (!m_dataSet.findField(QString::fromLatin1(PR::NRO_LOTE))
        || !m_dataSet.findField(QString::fromLatin1(PR::NRO_ITEM)))
        return;
    try {
        m_dataSet.setIndexFieldNames(QString::fromLatin1(PR::INDEX_PROCESSO));
        m_dataSet.first();
    } catch (const DataSetError& error) {
        m_findings.append(QStringLiteral("Os itens não podem ser ordenados por lote e item: %1").arg(error.message()));
        return;
    }
    readHeader();
    readItems();
    judgeClosing();
}

void ProcessCheck::choosePurpose()
{
    if (m_purpose)
        return;
    m_purposeFromFile = true;
    const auto has = [this](const char* name) { return m_dataSet.findField(QString::fromLatin1(name)) != nullptr; };
    if (has(PR::NRO_COTACAO)) {
        m_purpose = PR::Purpose::Cotacao;
    } else if (has(PR::NRO_PROCESSO)) {
        m_purpose = PR::Purpose::Licitacao;
    } else if (has(PR::DAT_COTACAO)) {
        m_purpose = PR::Purpose::Cotacao;
    } else {
        for (const FieldRule& rule : LicitacaoFields) {
            if (has(rule.name))
                m_purpose = PR::Purpose::Licitacao;
        }
    }
    if (!m_purpose)
        m_findings.append(QStringLiteral("O arquivo não tem os campos de nenhuma finalidade (nem %1 nem %2).")
                              .arg(QString::fromLatin1(PR::NRO_COTACAO), QString::fromLatin1(PR::NRO_PROCESSO)));
}

void ProcessCheck::checkFields()
{
    for (const FieldRule& rule : CommonFields) {
        if (!m_dataSet.findField(QString::fromLatin1(rule.name)))
            m_findings.append(QStringLiteral("Falta o campo %1.").arg(QString::fromLatin1(rule.name)));
    }
    if (m_purpose) {
        QStringList missing = PR::missingPurposeFields(m_dataSet, *m_purpose);
        const auto rules = *m_purpose == PR::Purpose::Cotacao ? std::span<const FieldRule>(CotacaoFields)
                                                              : std::span<const FieldRule>(LicitacaoFields);
        for (const FieldRule& rule : rules) {
            const QString name = QString::fromLatin1(rule.name);
            if (!m_dataSet.findField(name) && !missing.contains(name))
                missing.append(name);
        }
        for (const QString& name : missing)
            m_findings.append(QStringLiteral("Falta o campo %1, da finalidade %2.").arg(name, purposeName(*m_purpose)));
    }
    const QString grid = PR::checkItemGridFields(m_dataSet);
    // One finding per line: the message names each field that is wrong.
    for (const QString& line : grid.split(u'\n', Qt::SkipEmptyParts))
        m_findings.append(line.trimmed());
}

// A field may have any type that converts to its kind; a text field holding numbers or dates is checked
// value by value, the way the program would read it.
void ProcessCheck::checkKinds()
{
    QList<FieldRule> rules(std::begin(CommonFields), std::end(CommonFields));
    if (m_purpose == PR::Purpose::Cotacao)
        rules.append(QList<FieldRule>(std::begin(CotacaoFields), std::end(CotacaoFields)));
    else if (m_purpose == PR::Purpose::Licitacao)
        rules.append(QList<FieldRule>(std::begin(LicitacaoFields), std::end(LicitacaoFields)));

    for (const FieldRule& rule : rules) {
        const QString name = QString::fromLatin1(rule.name);
        const Field* field = m_dataSet.findField(name);
        if (!field || hasKind(field->dataType(), rule.kind))
            continue;
        if (rule.kind == Kind::Text) {
            m_findings.append(
                QStringLiteral("O campo %1 (%2) não pode ser lido como texto.").arg(name, typeOf(m_dataSet, name)));
            continue;
        }
        int recordNumber = 0;
        for (m_dataSet.first(); !m_dataSet.eof(); m_dataSet.next()) {
            ++recordNumber;
            if (field->isNull())
                continue;
            try {
                if (rule.kind == Kind::Integer)
                    (void)field->asInteger();
                else
                    (void)field->asDateTime();
            } catch (const DataSetError&) {
                m_findings.append(QStringLiteral("O campo %1 (%2) deve ser %3: o registro %4 tem \"%5\".")
                                      .arg(name, typeOf(m_dataSet, name), kindName(rule.kind))
                                      .arg(recordNumber)
                                      .arg(field->asString()));
                break;
            }
        }
    }
}

void ProcessCheck::readHeader()
{
    const auto field = [this](const char* name) { return m_dataSet.findField(QString::fromLatin1(name)); };
    try {
        if (const Field* f = field(PR::IDT_TIPOAPURACAO))
            m_tallyingCode = f->asString();
        if (const Field* f = field(PR::DES_TIPOAPURACAO))
            m_tallyingDescription = f->asString();
        if (const Field* f = field(PR::ANO_EXERCICIO))
            m_year = f->asInteger();
        if (m_purpose) {
            if (const Field* f = field(*m_purpose == PR::Purpose::Cotacao ? PR::NRO_COTACAO : PR::NRO_PROCESSO)) {
                m_number = f->asInteger();
                m_hasNumber = true;
            }
        }
        if (const Field* f = field(PR::NRO_FORNECEDOR))
            m_supplierNumber = f->asString().trimmed();
        if (const Field* f = field(PR::DES_NOME))
            m_supplierName = f->asString().trimmed();
    } catch (const DataSetError& error) {
        m_findings.append(QStringLiteral("O cabeçalho do primeiro item não pode ser lido: %1").arg(error.message()));
        return;
    }
    m_headerRead = true;

    if (m_purpose) {
        m_lotMode = PR::isLotMode(*m_purpose, m_tallyingCode);
        m_reportGroupsByLot = PR::reportGroupsByLot(*m_purpose, m_tallyingCode);
    }
    if (m_supplierNumber.isEmpty())
        return;
    if (!PR::isValidSupplierNumber(m_supplierNumber)) {
        m_findings.append(QStringLiteral("O número do fornecedor em %1, \"%2\", deve conter apenas dígitos: o "
                                         "arquivo de propostas não pode ser gravado com ele.")
                              .arg(QString::fromLatin1(PR::NRO_FORNECEDOR), m_supplierNumber));
        return;
    }
    if (m_supplierNumber.size() == 11 ? !validaCNPF(m_supplierNumber) : !validaCNPJ(m_supplierNumber))
        m_findings.append(QStringLiteral("O número do fornecedor em %1, \"%2\", não é um CNPF nem um CNPJ válido: "
                                         "o programa recusa o arquivo.")
                              .arg(QString::fromLatin1(PR::NRO_FORNECEDOR), m_supplierNumber));
    if (m_hasNumber) {
        try {
            m_proposalFileName = PR::proposalFileName(*m_purpose, m_number, m_year, m_supplierNumber);
        } catch (const DataSetError& error) {
            m_findings.append(error.message());
        }
    }
    // A file named like a proposal file must bear the name "Encerrar" gives its records; a copy renamed
    // to something else is left alone.
    static const QRegularExpression proposalName(QStringLiteral("^(CP|PL)_[0-9]+_[0-9]+_.*\\.PRO$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (!m_proposalFileName.isEmpty() && proposalName.match(m_fileName).hasMatch()
        && m_fileName.compare(m_proposalFileName, Qt::CaseInsensitive) != 0)
        m_findings.append(QStringLiteral("O nome do arquivo não corresponde aos seus registros: com o fornecedor %1 "
                                         "e o processo que contém, o arquivo se chamaria %2.")
                              .arg(m_supplierNumber, m_proposalFileName));
}

void ProcessCheck::readItems()
{
    const Field* lotField = m_dataSet.findField(QString::fromLatin1(PR::NRO_LOTE));
    const Field* priceField = m_dataSet.findField(QString::fromLatin1(PR::VLR_PROPOSTA));
    const Field* totalField = m_dataSet.findField(QString::fromLatin1(PR::VLR_TOTALPROPOSTA));
    const Field* supplierField = m_dataSet.findField(QString::fromLatin1(PR::NRO_FORNECEDOR));
    if (!lotField || !priceField || !totalField)
        return;
    bool oneSupplier = true;
    int recordNumber = 0;
    try {
        for (m_dataSet.first(); !m_dataSet.eof(); m_dataSet.next()) {
            ++recordNumber;
            if (oneSupplier && supplierField && supplierField->asString().trimmed() != m_supplierNumber) {
                oneSupplier = false;
                m_findings.append(QStringLiteral("Os registros não são todos do mesmo fornecedor: o registro %1 tem "
                                                 "\"%2\" e o primeiro \"%3\".")
                                      .arg(recordNumber)
                                      .arg(supplierField->asString().trimmed(), m_supplierNumber));
            }
            const qint64 lot = lotField->asInteger();
            if (m_lots.isEmpty() || m_lots.constLast().number != lot)
                m_lots.append(Lot {lot, 0, 0, 0});
            Lot& current = m_lots.last();
            ++current.items;
            if (priceField->asFloat() > 0)
                ++current.proposed;
            if (!m_totalValid)
                continue;
            try {
                const qint64 amount = toFixedPoint(totalField->asFloat());
                if (__builtin_add_overflow(current.total, amount, &current.total)
                    || __builtin_add_overflow(m_total, amount, &m_total))
                    throw std::overflow_error("sum");
            } catch (const std::overflow_error&) {
                m_totalValid = false;
                m_findings.append(QStringLiteral("O total das propostas passa do limite de um valor em "
                                                 "ponto fixo (%1 do registro %2 do lote %3).")
                                      .arg(QString::fromLatin1(PR::VLR_TOTALPROPOSTA))
                                      .arg(current.items)
                                      .arg(lot));
            }
        }
    } catch (const DataSetError& error) {
        m_lots.clear();
        m_findings.append(QStringLiteral("Os itens não podem ser lidos: %1").arg(error.message()));
        return;
    }
    m_itemsRead = true;
}

// The same scan as "Encerrar": lots follow one another in index order; a lot with items both with and
// without a proposal is listed once as "0000-".
void ProcessCheck::judgeClosing()
{
    if (!m_itemsRead || !m_headerRead || !m_purpose)
        return;
    if (m_lotMode) {
        QString list;
        int count = 0;
        for (const Lot& lot : m_lots) {
            if (lot.proposed == 0 || lot.proposed == lot.items)
                continue;
            if (!list.contains(formatFloat(QStringLiteral("0000"), lot.number))) {
                list += formatFloat(QStringLiteral("0000-"), lot.number);
                ++count;
            }
        }
        if (!list.trimmed().isEmpty()) {
            m_closingMessage = QStringLiteral("Atenção! Existem itens ")
                + (count <= 1 ? QStringLiteral("no lote -") : QStringLiteral("nos lotes -")) + list
                + QStringLiteral(" sem propostas e o encerramento não será realizado.");
            m_closingRefused = true;
            m_findings.append(m_closingMessage);
        }
    } else if (proposedCount() < itemCount()) {
        m_closingMessage = QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?.");
    }
}

int ProcessCheck::itemCount() const
{
    int count = 0;
    for (const Lot& lot : m_lots)
        count += lot.items;
    return count;
}

int ProcessCheck::proposedCount() const
{
    int count = 0;
    for (const Lot& lot : m_lots)
        count += lot.proposed;
    return count;
}
