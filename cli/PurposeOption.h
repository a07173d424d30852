#pragma once

#include "proposal/ProcessRecord.h"

#include <QString>

#include <optional>

// The --finalidade option of the commands: "cotacao" (also "cotação", "cp") or "licitacao"
// ("licitação", "pl"), in any case.
std::optional<ProcessRecord::Purpose> parsePurposeOption(const QString& text);
QString unknownPurpose(const QString& text); // the message for a value that is neither
