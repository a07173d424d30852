/*
 * Runs a chain of checks over an open dataset and collects the problems as Portuguese sentences in
 * m_findings. run() fixes the order: the purpose is settled first because the field, kind, header
 * and closing checks depend on it, then the header and the items are read in index order, and the
 * closing judgement comes last. Steps pass results on through members, with m_headerRead and
 * m_itemsRead telling judgeClosing() whether its inputs exist. Findings are only appended, so a
 * second run() on the same object would add to the first one's.
 */
#include "cli/ProcessCheck.h"

#include "cli/PacketText.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "platform/DataSetError.h"
#include "proposal/ProcessValues.h"

#include <QRegularExpression>

namespace PR = ProcessRecord;

namespace {

QString purposeName(PR::Purpose purpose)
{
    return purpose == PR::Purpose::Cotacao ? QStringLiteral("Cotação de Preços")
                                           : QStringLiteral("Processo Licitatório");
}

// The item grid's fields are left to ProcessRecord::checkItemGridFields, which knows their stricter kinds.
bool checkedHere(const PR::FieldRule& rule)
{
    return !rule.itemGrid;
}

// Goes through the packet because PacketText::typeName() takes the packet's own field description.
// A column that is absent gives an empty text instead of an invalid index.
QString typeOf(const ClientDataSet& dataSet, QLatin1StringView name)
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
    // With no record there is no header or item to read. The findings of the three checks above
    // are kept.
    if (m_dataSet.isEmpty()) {
        m_findings.append(QStringLiteral("O arquivo não tem nenhum registro."));
        return;
    }
    // Without the lot or the item number the items have no order; the missing field is already reported.
    if (!m_dataSet.findField(PR::NRO_LOTE) || !m_dataSet.findField(PR::NRO_ITEM))
        return;
    try {
        // checkKinds() moves the cursor while it tries values, so first() is needed to put it on
        // the first item in lot and item order, the record that readHeader() reads.
        m_dataSet.setIndexFieldNames(PR::INDEX_PROCESSO);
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
    // A purpose given by the caller is taken as it is, and m_purposeFromFile stays false.
    if (m_purpose)
        return;
    // Set before the search, so it is true even when no purpose is found; callers must still test
    // purpose() for a value.
    m_purposeFromFile = true;
    const auto has = [this](QLatin1StringView name) { return m_dataSet.findField(name) != nullptr; };
    // The number field decides; without one, any other field of one purpose.
    m_purpose = PR::purposeFromNumberField(m_dataSet);
    // The first match wins, since each later test requires m_purpose to be unset. A file without a
    // deciding number field that holds both DAT_COTACAO and a Licitacao field is therefore taken
    // as Cotacao.
    if (!m_purpose && has(PR::DAT_COTACAO))
        m_purpose = PR::Purpose::Cotacao;
    for (const PR::FieldRule& rule : PR::fields()) {
        if (!m_purpose && rule.carriedBy == PR::CarriedBy::Licitacao && has(rule.name))
            m_purpose = PR::Purpose::Licitacao;
    }
    if (!m_purpose)
        m_findings.append(QStringLiteral("O arquivo não tem os campos de nenhuma finalidade (nem %1 nem %2).")
                              .arg(PR::NRO_COTACAO, PR::NRO_PROCESSO));
}

void ProcessCheck::checkFields()
{
    for (const PR::FieldRule& rule : PR::fieldsFor(m_purpose)) {
        if (!checkedHere(rule) || m_dataSet.findField(rule.name))
            continue;
        // The other branch dereferences m_purpose, so while the purpose is unset fieldsFor() must
        // yield only rules carried by Every.
        if (rule.carriedBy == PR::CarriedBy::Every)
            m_findings.append(QStringLiteral("Falta o campo %1.").arg(rule.name));
        else
            m_findings.append(
                QStringLiteral("Falta o campo %1, da finalidade %2.").arg(rule.name, purposeName(*m_purpose)));
    }
    const QString grid = PR::checkItemGridFields(m_dataSet);
    // One finding per line: the message names each field that is wrong.
    for (const QString& line : grid.split(u'\n', Qt::SkipEmptyParts))
        m_findings.append(line.trimmed());
    // Values are examined only when the grid's fields raised no complaint, so a structural problem
    // is not followed by messages about the values in those same fields.
    if (grid.isEmpty()) {
        if (const QString values = ProcessValues::problem(m_dataSet); !values.isEmpty())
            m_findings.append(values);
    }
}

// A field may have any type that converts to its kind; a text field holding numbers or dates is checked
// value by value, the way the program would read it.
void ProcessCheck::checkKinds()
{
    for (const PR::FieldRule& rule : PR::fieldsFor(m_purpose)) {
        if (!checkedHere(rule))
            continue;
        const QLatin1StringView name = rule.name;
        const Field* field = m_dataSet.findField(name);
        if (!field || PR::holdsKind(field->dataType(), rule.kind))
            continue;
        // Text has no trial by value: a type that cannot hold it gives one finding for the whole
        // field, even when the dataset has no records.
        if (rule.kind == PR::Kind::Text || rule.kind == PR::Kind::LongText) {
            m_findings.append(
                QStringLiteral("O campo %1 (%2) não pode ser lido como texto.").arg(name, typeOf(m_dataSet, name)));
            continue;
        }
        int recordNumber = 0;
        // The field reads whichever record the cursor is on, so stepping the dataset is what
        // changes the value tested. recordNumber starts at 1 and follows the order active at this
        // moment, since run() sets the lot and item index only later.
        for (m_dataSet.first(); !m_dataSet.eof(); m_dataSet.next()) {
            ++recordNumber;
            if (field->isNull())
                continue;
            try {
                // The conversions are called only to see whether they throw, and their results are
                // discarded. Any kind other than Integer that gets this far is tried as a date.
                if (rule.kind == PR::Kind::Integer)
                    (void)field->asInteger();
                else
                    (void)field->asDateTime();
            } catch (const DataSetError&) {
                m_findings.append(QStringLiteral("O campo %1 (%2) deve ser %3: o registro %4 tem \"%5\".")
                                      .arg(name, typeOf(m_dataSet, name), PR::kindName(rule.kind))
                                      .arg(recordNumber)
                                      .arg(field->asString()));
                // One example per field is enough: with unreadable values in records 3 and 7, only
                // record 3 is reported.
                break;
            }
        }
    }
}

// Takes the header from the record under the cursor, so run() must have called first(). An absent
// field is skipped and its member keeps its default. If a conversion throws, the values read
// before it remain, but m_headerRead stays false.
void ProcessCheck::readHeader()
{
    const auto field = [this](QLatin1StringView name) { return m_dataSet.findField(name); };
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
                // Set only once the number has been read, because m_number is 0 by default and
                // cannot itself show that the field was missing.
                m_hasNumber = true;
            }
        }
        if (const Field* f = field(PR::NRO_FORNECEDOR))
            m_supplierNumber = PR::supplierNumberOf(f->asString());
        if (const Field* f = field(PR::DES_NOME))
            m_supplierName = f->asString().trimmed();
    } catch (const DataSetError& error) {
        m_findings.append(QStringLiteral("O cabeçalho do primeiro item não pode ser lido: %1").arg(error.message()));
        return;
    }
    // Set before the supplier checks, whose early returns would otherwise keep judgeClosing() from
    // running over a supplier problem that has no bearing on it.
    m_headerRead = true;

    if (m_purpose) {
        m_lotMode = PR::isLotMode(*m_purpose, m_tallyingCode);
        m_reportGroupsByLot = PR::reportGroupsByLot(*m_purpose, m_tallyingCode);
    }
    // Everything below concerns the supplier and the proposal file's name, so a file without a
    // supplier number is done here.
    if (m_supplierNumber.isEmpty())
        return;
    if (!PR::isValidSupplierNumber(m_supplierNumber)) {
        m_findings.append(QStringLiteral("O número do fornecedor em %1, \"%2\", deve conter apenas dígitos: o "
                                         "arquivo de propostas não pode ser gravado com ele.")
                              .arg(PR::NRO_FORNECEDOR, m_supplierNumber));
        return;
    }
    // Unlike a number with other characters, one that merely fails its check digits does not stop
    // the method: the expected file name is still built and compared.
    if (!PR::supplierCheckDigitsHold(m_supplierNumber))
        m_findings.append(QStringLiteral("O número do fornecedor em %1, \"%2\", não é um CNPF nem um CNPJ válido: "
                                         "o programa recusa o arquivo.")
                              .arg(PR::NRO_FORNECEDOR, m_supplierNumber));
    // m_hasNumber is set only inside a branch that requires m_purpose, which is why the purpose
    // can be dereferenced here.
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
    // setFileName() has to be called before run() for this to work; an empty name does not match
    // the pattern and gives no finding. "CP_12_2024_x.PRO" matches and is compared, ignoring case,
    // while "copia.PRO" does not match and is left alone.
    if (!m_proposalFileName.isEmpty() && proposalName.match(m_fileName).hasMatch()
        && m_fileName.compare(m_proposalFileName, Qt::CaseInsensitive) != 0)
        m_findings.append(QStringLiteral("O nome do arquivo não corresponde aos seus registros: com o fornecedor %1 "
                                         "e o processo que contém, o arquivo se chamaria %2.")
                              .arg(m_supplierNumber, m_proposalFileName));
}

void ProcessCheck::readItems()
{
    // Without these fields the items are not tallied, and m_itemsRead stays false so that
    // judgeClosing() does nothing.
    for (QLatin1StringView name : {PR::NRO_LOTE, PR::VLR_PROPOSTA, PR::VLR_TOTALPROPOSTA}) {
        if (!m_dataSet.findField(name))
            return;
    }
    if (m_dataSet.findField(PR::NRO_FORNECEDOR)) {
        // Zero means that no record differs. The message reads the differing number from the
        // current record, so it depends on the call leaving the cursor there.
        if (const int record = PR::recordOfAnotherSupplier(m_dataSet, m_supplierNumber)) {
            m_findings.append(
                QStringLiteral("Os registros não são todos do mesmo fornecedor: o registro %1 tem "
                               "\"%2\" e o primeiro \"%3\".")
                    .arg(record)
                    .arg(PR::supplierNumberOf(m_dataSet.fieldByName(PR::NRO_FORNECEDOR).asString()), m_supplierNumber));
        }
    }
    try {
        m_tally = ProposalRules::tally(m_dataSet);
    } catch (const DataSetError& error) {
        m_tally = {};
        m_findings.append(QStringLiteral("Os itens não podem ser lidos: %1").arg(error.message()));
        return;
    }
    // An overflowing total is a finding but not a failure to read: m_itemsRead is still set and
    // the closing is judged. Readers of total() should look at totalValid() first.
    if (!m_tally.totalValid)
        m_findings.append(QStringLiteral("O total das propostas passa do limite de um valor em "
                                         "ponto fixo (%1 do registro %2 do lote %3).")
                              .arg(PR::VLR_TOTALPROPOSTA)
                              .arg(m_tally.overflowItem)
                              .arg(m_tally.overflowLot));
    m_itemsRead = true;
}

// The closing check of "Encerrar", on the items as they follow one another in index order.
void ProcessCheck::judgeClosing()
{
    // m_lotMode is worked out only when both the header and the purpose are known. Without this
    // test its default, false, would have the file judged in item mode.
    if (!m_itemsRead || !m_headerRead || !m_purpose)
        return;
    const ProposalRules::Closing closing = ProposalRules::judgeClosing(m_tally, m_lotMode);
    // The message is kept whatever the verdict, so a question about items without proposals
    // reaches closingMessage(); only a refusal also becomes a finding.
    m_closingMessage = closing.message.text;
    m_closingRefused = closing.verdict == ProposalRules::Closing::Verdict::Refuse;
    if (m_closingRefused)
        m_findings.append(m_closingMessage);
}
