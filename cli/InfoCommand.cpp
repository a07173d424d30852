/*
 * Prints a description of a packet without listing its records: form, version, code page, counts,
 * fields and params. run() loads the packet through readPacket() and then writes section by
 * section, taking the form from the reader and everything else from the packet. The stored rows
 * and the log get lines of their own only when they add something to the record count.
 */
#include "cli/InfoCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/PacketText.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <map>

QString InfoCommand::summary() const
{
    return QStringLiteral("forma, campos com tipos, parâmetros e número de registros");
}

QString InfoCommand::description() const
{
    return QStringLiteral("Mostra a forma do pacote de dados (binária ou XML, reconhecida pelo conteúdo), a versão,\n"
                          "a página de código, cada campo com tipo, tamanho, atributos e parâmetros, os parâmetros\n"
                          "do pacote e o número de registros como o programa os vê. Com um log de alterações, também\n"
                          "as linhas guardadas no arquivo, contadas por estado, e as entradas do log, por operação.");
}

namespace {

// The size test comes first, so an empty text gives 0 and one made only of blanks gives its full
// length. "ab" followed by two blanks gives 2.
qsizetype trailingBlanks(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == u' ')
        ++count;
    return count;
}

} // namespace

int InfoCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString fileName = arguments.positionals().constFirst();
    DataPacket packet;
    PacketReader reader;
    if (!readPacket(fileName, packet, reader, err))
        return ExitStatus::Unusable;

    const bool xml = reader.format() == PacketFormat::Xml;
    out << "Arquivo: " << QFileInfo(fileName).fileName() << '\n';
    out << "Forma: " << PacketText::formName(xml) << '\n';
    // The version line is printed for the binary form only.
    if (!xml)
        out << "Versão: " << packet.version() << '.' << packet.minorVersion() << '\n';
    out << "Página de código: " << packet.codePage() << '\n';
    out << "Registros: " << packet.recordCount() << '\n';
    // The flattened log is fetched once and serves the operation counts here and the shortened
    // param line at the end.
    const QList<qint64> log = packet.changeLog();
    // Stored rows can outnumber records even without a log, for example 5 rows for 4 records, and
    // the second test makes that visible.
    if (packet.hasChangeLog() || packet.records().rowCount() != packet.recordCount()) {
        // The map keeps the states in ascending order: rows in states 4, 0 and 0 print as "estado
        // 0: 2; estado 4: 1".
        std::map<int, int> states;
        for (quint8 state : packet.rowStates())
            ++states[state];
        QStringList byState;
        for (const auto& [state, count] : states)
            byState.append(QStringLiteral("estado %1: %2").arg(state).arg(count));
        out << "Linhas gravadas: " << packet.records().rowCount() << " (" << byState.join(QStringLiteral("; "))
            << ")\n";
    }
    if (packet.hasChangeLog()) {
        int operations[3] = {0, 0, 0}; // inclusões, alterações, exclusões
        int other = 0;
        // The log is a flat list of triples with the operation in third place, so nine values are
        // read at 2, 5 and 8. An incomplete triple at the end is neither read here nor counted by
        // the division below.
        for (qsizetype i = 2; i < log.size(); i += 3) {
            const qint64 op = log.at(i);
            // The match is exact, not by bits: a value of 12 counts as another kind, not as both
            // an insertion and a change.
            if (op == 4)
                ++operations[0];
            else if (op == 8)
                ++operations[1];
            else if (op == 2)
                ++operations[2];
            else
                ++other;
        }
        out << "Log de alterações: " << log.size() / 3 << " entradas (" << operations[0] << " inclusões, "
            << operations[1] << " alterações, " << operations[2] << " exclusões"
            << (other ? QStringLiteral(", %1 de outro tipo").arg(other) : QString()) << ")\n";
    }

    const QList<PacketField>& fields = packet.fields();
    out << "Campos: " << fields.size() << '\n';
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const PacketField& field = fields.at(i);
        QStringList details;
        // A varying field's size is only the width of its length prefix; its width is the WIDTH param.
        if (!field.isVarying() && !field.isPseudo())
            details.append(QStringLiteral("%1 bytes").arg(field.size));
        // A negative parent means the field stands alone; otherwise it is the index of the field
        // that this one is part of.
        if (field.parent >= 0)
            details.append(QStringLiteral("parte de %1").arg(packet.fieldName(field.parent)));
        const QString attributes = PacketText::attributes(field);
        if (!attributes.isEmpty())
            details.append(attributes);
        for (const PacketParam& param : field.params)
            details.append(PacketText::param(packet, param));
        // Negative widths align to the left, so the columns line up; a name longer than 24
        // characters is not cut and pushes the rest of its line along. The number shown starts at
        // 1, while fieldName() takes the index from 0.
        const QString line = QStringLiteral("  %1 %2 %3 %4")
                                 .arg(i + 1, 3)
                                 .arg(packet.fieldName(int(i)), -24)
                                 .arg(PacketText::typeName(field), -16)
                                 .arg(details.join(QStringLiteral("; ")));
        // A field without details would end in the padding of its type column, so the blanks at
        // the end are cut off.
        out << QStringView(line).left(line.size() - trailingBlanks(line)) << '\n';
    }

    out << "Parâmetros do pacote: " << packet.params().size() << '\n';
    // The limit of 30 values is ten entries: a log of 30 is still printed in full, and one of 33
    // appears as "CHANGE_LOG=33 valores".
    for (const PacketParam& param : packet.params()) {
        // The log's values are counted above; a long log would fill the screen.
        if (param.name == "CHANGE_LOG" && log.size() > 30)
            out << "  CHANGE_LOG=" << log.size() << " valores\n";
        else
            out << "  " << PacketText::param(packet, param) << '\n';
    }
    return ExitStatus::Ok;
}
