/*
 * Turns the --finalidade text into a purpose, keeping "not given" apart from "given but unknown",
 * which alone is an error.
 */
#include "cli/PurposeOption.h"

#include "cli/CommandArguments.h"

std::optional<ProcessRecord::Purpose> parsePurposeOption(const QString& text)
{
    // Blanks and case are dropped first: " Licitação " is compared as "licitação".
    const QString key = text.trimmed().toLower();
    if (key == u"cotacao" || key == u"cotação" || key == u"cp")
        return ProcessRecord::Purpose::Cotacao;
    if (key == u"licitacao" || key == u"licitação" || key == u"pl")
        return ProcessRecord::Purpose::Licitacao;
    return std::nullopt;
}

QString unknownPurpose(const QString& text)
{
    return QStringLiteral("Finalidade desconhecida: \"%1\" (use cotacao ou licitacao).").arg(text);
}

bool readPurposeOption(const CommandArguments& arguments, std::optional<ProcessRecord::Purpose>& purpose,
                       QString& error)
{
    // Cleared first, so that true with an empty purpose can only mean the option was absent.
    purpose.reset();
    if (!arguments.isSet(QStringLiteral("--finalidade")))
        return true;
    purpose = parsePurposeOption(arguments.value(QStringLiteral("--finalidade")));
    if (!purpose)
        error = unknownPurpose(arguments.value(QStringLiteral("--finalidade")));
    return purpose.has_value();
}
