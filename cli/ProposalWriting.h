#pragma once

#include <QString>

class ClientDataSet;
class QTextStream;
namespace OpeningJudgement {
struct Header;
}

// "Encerrar" without the window, shared by propor and recuperar: the closing check on every item of processo (a
// partly proposed lot refuses in lot mode; items without proposal ask, answered Ok by confirmed), then the
// proposal file CP_|PL_ + number + _ + year + _ + supplier + .PRO written into folder. Returns the exit status;
// messages go to err; target is the file written.
int writeProposalFile(ClientDataSet& processo, const OpeningJudgement::Header& header, const QString& folder,
                      bool confirmed, QString& target, QTextStream& err);
