#include "proposal/OpeningJudgement.h"

#include "data/ClientDataSet.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"
#include "proposal/ProcessValues.h"

#include <QFileInfo>

namespace PR = ProcessRecord;
using ProposalRules::Message;

namespace OpeningJudgement {

Supplier Supplier::confirmed(const QString& number, const QString& name)
{
    Supplier supplier;
    supplier.m_source = Source::Confirmed;
    supplier.m_number = number;
    supplier.m_name = name;
    return supplier;
}

Supplier Supplier::fromFile()
{
    Supplier supplier;
    supplier.m_source = Source::FromFile;
    return supplier;
}

Supplier Supplier::asStored()
{
    return {};
}

Message cannotOpen(const QString& path, const QString& reason, bool inlineReason)
{
    const QString name = QFileInfo(path).fileName();
    return {inlineReason ? QStringLiteral("O arquivo %1 não pode ser aberto: %2").arg(name, reason)
                         : QStringLiteral("O arquivo %1 não pode ser aberto.\n%2").arg(name, reason),
            QStringLiteral("ERR")};
}

namespace {

// Reads the header from the current (first) item; a value that does not convert throws, as the dataset does.
Header readHeader(ClientDataSet& dataSet, PR::Purpose purpose)
{
    Header h;
    h.purpose = purpose;
    const auto text = [&](QLatin1StringView field) { return dataSet.fieldByName(field).asString(); };
    const auto integer = [&](QLatin1StringView field) { return dataSet.fieldByName(field).asInteger(); };
    const auto day = [&](QLatin1StringView field) {
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), dataSet.fieldByName(field).asDateTime());
    };
    h.entity = text(PR::DES_TIPOENTIDADE);
    h.municipality = text(PR::DES_MUNICIPIO);
    h.cnpj = PR::shownCnpj(text(PR::NRO_CGC));
    h.processYear = integer(PR::ANO_EXERCICIO);
    h.year = formatFloat(QStringLiteral("0000"), h.processYear);
    h.tallying = u' ' + text(PR::DES_TIPOAPURACAO);
    h.object = u' ' + text(PR::DES_OBJETO);
    if (purpose == PR::Purpose::Licitacao) {
        h.processNumber = integer(PR::NRO_PROCESSO);
        h.date = day(PR::DAT_PROCESSO);
        h.modality = u' ' + text(PR::DES_MODALIDADE);
        h.sequential = u' ' + formatFloat(QStringLiteral("000000"), integer(PR::SEQ_MODALIDADELICITACAO));
        const Field& opening = dataSet.fieldByName(PR::DAT_ABERTURAPROP);
        if (!opening.isNull())
            h.proposalOpening = u' ' + formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), opening.asDateTime());
    } else {
        h.processNumber = integer(PR::NRO_COTACAO);
        h.date = day(PR::DAT_COTACAO);
    }
    h.number = formatFloat(QStringLiteral("000000"), h.processNumber);
    h.tallyingCode = dataSet.isEmpty() ? QString() : text(PR::IDT_TIPOAPURACAO);
    h.lotMode = PR::isLotMode(purpose, h.tallyingCode);
    h.supplierNumber = PR::supplierNumberOf(text(PR::NRO_FORNECEDOR));
    h.supplierName = text(PR::DES_NOME);
    return h;
}

// The checks of what the file holds, beyond its fields and their kinds: the reason the file cannot be used, or
// empty. Every check of the values a file brings belongs here, so that every caller of the judgement makes it.
QString contentProblem(ClientDataSet& dataSet, PR::Purpose purpose)
{
    if (dataSet.isEmpty())
        return {};
    dataSet.first();
    QString problem = PR::checkProcessNumbers(dataSet, purpose);
    // Quantities and amounts must be numbers the program can compute with before anything sums or shows them.
    if (problem.isEmpty())
        problem = ProcessValues::problem(dataSet);
    dataSet.first();
    return problem;
}

// A proposal file names one supplier, whose number may name the file "Encerrar" writes.
Message supplierProblem(ClientDataSet& dataSet, const QString& path, const QString& number)
{
    if (number.isEmpty())
        return cannotOpen(path, QStringLiteral("não tem o número do fornecedor."), true);
    if (const Message refusal = ProposalRules::storableSupplierNumber(number); !refusal.isEmpty())
        return refusal;
    if (PR::recordOfAnotherSupplier(dataSet, number) != 0)
        return cannotOpen(path, QStringLiteral("os seus itens não são todos do mesmo fornecedor."), true);
    return {};
}

} // namespace

Opening judgeOpening(const QString& path, std::optional<PR::Purpose> purpose, const Supplier& supplier)
{
    Opening opening;
    ClientDataSet dataSet;
    dataSet.setIndexFieldNames(PR::INDEX_PROCESSO);
    dataSet.loadFromFile(path);
    if (const QString fields = PR::checkItemGridFields(dataSet); !fields.isEmpty()) {
        opening.refusal = cannotOpen(path, fields);
        return opening;
    }
    if (!purpose)
        purpose = PR::purposeFromNumberField(dataSet);
    if (!purpose) {
        opening.refusal = cannotOpen(path,
                                     QStringLiteral("não traz o número da cotação (NRO_COTACAO) nem o do processo "
                                                    "(NRO_PROCESSO)."),
                                     true);
        return opening;
    }
    // Every field the opening reads, before any value is: a missing one is named by the dataset's error.
    for (const QString& field : PR::fieldNames(*purpose, [](const PR::FieldRule& rule) { return rule.readOnOpening; }))
        dataSet.fieldByName(field);
    dataSet.first();
    opening.header = readHeader(dataSet, *purpose);

    if (const QString problem = contentProblem(dataSet, *purpose); !problem.isEmpty()) {
        opening.refusal = cannotOpen(path, problem);
        return opening;
    }
    if (supplier.source() == Supplier::Source::FromFile) {
        opening.refusal = supplierProblem(dataSet, path, opening.header.supplierNumber);
        if (!opening.accepted())
            return opening;
    }

    // The lots are built aside once: a lot number that does not convert throws here, not in the window's pass.
    ClientDataSet lots;
    PR::buildLotDataSet(dataSet, lots);
    if (supplier.source() == Supplier::Source::Confirmed) {
        PR::writeSupplier(dataSet, supplier.number(), supplier.name());
        opening.header.supplierNumber = supplier.number();
        opening.header.supplierName = supplier.name();
    }
    // What was judged is what opens: the file is read once.
    opening.packet = dataSet.takePacket();
    return opening;
}

} // namespace OpeningJudgement
