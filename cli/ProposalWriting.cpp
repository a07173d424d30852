/*
 * Judges whether a proposal may be closed and, if so, saves the dataset under its standard name,
 * keeping refusals by the rules (Finding) apart from failures to write (Unusable).
 */
#include "cli/ProposalWriting.h"

#include "cli/ExitStatus.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QDir>
#include <QTextStream>

namespace Regras = ProposalRules;

int writeProposalFile(ClientDataSet& processo, const OpeningJudgement::Header& header, const QString& folder,
                      bool confirmed, QString& target, QTextStream& err)
{
    const Regras::Closing closing = Regras::judgeClosing(Regras::tally(processo), header.lotMode);
    // Refuse ends here even with confirmed set; confirmed only answers an Ask, and without it the
    // text below names the option that would.
    if (closing.verdict == Regras::Closing::Verdict::Refuse
        || (closing.verdict == Regras::Closing::Verdict::Ask && !confirmed)) {
        err << "velq-pacote: " << closing.message.text << '\n';
        if (closing.verdict == Regras::Closing::Verdict::Ask)
            err << "(--confirmar responde Ok a esta pergunta.)\n";
        return ExitStatus::Finding;
    }
    try {
        // target is assigned before the save, so after Unusable it holds the path that was tried.
        target = QDir(folder).filePath(ProcessRecord::proposalFileName(header.purpose, header.processNumber,
                                                                       header.processYear, header.supplierNumber));
        processo.saveToFile(target, PacketFormat::Binary);
    } catch (const DataSetError& e) {
        err << "velq-pacote: " << e.message() << '\n';
        return ExitStatus::Unusable;
    }
    return ExitStatus::Ok;
}
