#pragma once

#include "proposal/ProcessRecord.h"

#include <QString>

#include <optional>

// The --finalidade option of the commands: "cotacao" (also "cotação", "cp") or "licitacao"
// ("licitação", "pl"), in any case.
std::optional<ProcessRecord::Purpose> parsePurposeOption(const QString& text);
QString unknownPurpose(const QString& text); // the message for a value that is neither

class CommandArguments;
// The purpose the arguments' --finalidade names, unset when not given; false with the message in error when the
// value names none.
bool readPurposeOption(const CommandArguments& arguments, std::optional<ProcessRecord::Purpose>& purpose,
                       QString& error);
