/*
 * Sorts the arguments into positionals, flags and values in one pass from left to right. The first
 * error ends the pass and leaves the members partly filled, so isValid() must be asked before the
 * rest is used.
 */
#include "cli/CommandArguments.h"

CommandArguments::CommandArguments(const QStringList& arguments, const QStringList& flags,
                                   const QStringList& valueOptions)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" is a positional, as is everything after "--".
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            m_positionals.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"-h" || argument == u"--help") {
            m_help = true;
            continue;
        }
        // The split is at the first equals sign, so "--finalidade=a=b" yields the value "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (flags.contains(name)) {
            if (equals >= 0) {
                m_errorString = QStringLiteral("A opção %1 não aceita valor.").arg(name);
                return;
            }
            m_flags.insert(name);
        } else if (valueOptions.contains(name)) {
            if (equals >= 0) {
                m_values.insert(name, argument.mid(equals + 1));
            } else if (i + 1 < arguments.size()) {
                // The next argument is consumed whatever it looks like, even with a leading dash.
                // A repeated option keeps its last value.
                m_values.insert(name, arguments.at(++i));
            } else {
                m_errorString = QStringLiteral("A opção %1 precisa de um valor.").arg(name);
                return;
            }
        } else {
            m_errorString = QStringLiteral("Opção desconhecida: %1").arg(argument);
            return;
        }
    }
}
