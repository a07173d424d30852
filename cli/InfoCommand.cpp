#include "cli/InfoCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/PacketText.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

QString InfoCommand::summary() const
{
    return QStringLiteral("forma, campos com tipos, parâmetros e número de registros");
}

QString InfoCommand::description() const
{
    return QStringLiteral("Mostra a forma do pacote de dados (binária ou XML, reconhecida pelo conteúdo), a versão,\n"
                          "a página de código, cada campo com tipo, tamanho, atributos e parâmetros, os parâmetros\n"
                          "do pacote e o número de registros. Um log de alterações é resolvido: os registros contados\n"
                          "são os que o programa vê.");
}

namespace {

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
    if (!xml)
        out << "Versão: " << packet.version() << '.' << packet.minorVersion() << '\n';
    out << "Página de código: " << packet.codePage() << '\n';
    out << "Registros: " << packet.records().rowCount() << '\n';
    if (reader.hadChangeLog())
        out << "Log de alterações: sim (registros contados como o programa os vê)\n";

    const QList<PacketField>& fields = packet.fields();
    out << "Campos: " << fields.size() << '\n';
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const PacketField& field = fields.at(i);
        QStringList details;
        // A varying field's size is only the width of its length prefix; its width is the WIDTH param.
        if (!field.isVarying() && !field.isPseudo())
            details.append(QStringLiteral("%1 bytes").arg(field.size));
        if (field.parent >= 0)
            details.append(QStringLiteral("parte de %1").arg(packet.fieldName(field.parent)));
        const QString attributes = PacketText::attributes(field);
        if (!attributes.isEmpty())
            details.append(attributes);
        for (const PacketParam& param : field.params)
            details.append(PacketText::param(packet, param));
        const QString line = QStringLiteral("  %1 %2 %3 %4")
                                 .arg(i + 1, 3)
                                 .arg(packet.fieldName(int(i)), -24)
                                 .arg(PacketText::typeName(field), -16)
                                 .arg(details.join(QStringLiteral("; ")));
        out << QStringView(line).left(line.size() - trailingBlanks(line)) << '\n';
    }

    out << "Parâmetros do pacote: " << packet.params().size() << '\n';
    for (const PacketParam& param : packet.params())
        out << "  " << PacketText::param(packet, param) << '\n';
    return ExitStatus::Ok;
}
