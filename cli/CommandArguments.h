#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The arguments given to one command: its positionals and the options it knows.
// "--" ends the options; "-h"/"--help" is always known; an unknown option makes the list invalid.
class CommandArguments
{
public:
    // flags take no value; valueOptions take one, as "--name VALUE" or "--name=VALUE".
    CommandArguments(const QStringList& arguments, const QStringList& flags, const QStringList& valueOptions);

    bool isValid() const { return m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }

    bool helpRequested() const { return m_help; }
    const QStringList& positionals() const { return m_positionals; }
    bool isSet(const QString& option) const { return m_flags.contains(option) || m_values.contains(option); }
    QString value(const QString& option) const { return m_values.value(option); }

private:
    QStringList m_positionals;
    QSet<QString> m_flags;
    QHash<QString, QString> m_values;
    bool m_help = false;
    QString m_errorString;
};
