#include "cli/DumpCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/ValueText.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"

#include <QList>
#include <QTextStream>

namespace {

// The columns that carry values: an ADT parent has none of its own, its children are listed.
QList<int> valueColumns(const DataPacket& packet)
{
    QList<int> columns;
    for (int c = 0; c < packet.fields().size(); ++c) {
        if (!packet.fields().at(c).isPseudo() && packet.fields().at(c).fieldType() != FieldType::Adt)
            columns.append(c);
    }
    return columns;
}

bool isDecimal(const PacketField& field)
{
    return field.fieldType() == FieldType::Bcd || field.fieldType() == FieldType::FmtBcd;
}

void writeJson(const DataPacket& packet, const QList<int>& columns, QTextStream& out)
{
    QList<QString> keys;
    for (int c : columns)
        keys.append(ValueText::jsonString(packet.fieldName(c)) + u':');
    const int rows = packet.records().rowCount();
    out << '[';
    for (int row = 0; row < rows; ++row) {
        out << (row ? ",\n" : "\n") << '{';
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const ValueText::Value value
                = ValueText::fromVariant(packet.value(row, c), isDecimal(packet.fields().at(c)));
            if (i)
                out << ',';
            out << keys.at(i);
            switch (value.kind) {
            case ValueText::Kind::Null:
                out << "null";
                break;
            case ValueText::Kind::Text:
                out << ValueText::jsonString(value.text);
                break;
            case ValueText::Kind::Number:
            case ValueText::Kind::Boolean:
                out << value.text;
                break;
            }
        }
        out << '}';
    }
    out << (rows ? "\n]\n" : "]\n");
}

void writeCsv(const DataPacket& packet, const QList<int>& columns, QTextStream& out)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        out << (i ? "," : "") << ValueText::csvField(packet.fieldName(columns.at(i)));
    out << '\n';
    const int rows = packet.records().rowCount();
    for (int row = 0; row < rows; ++row) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const ValueText::Value value
                = ValueText::fromVariant(packet.value(row, c), isDecimal(packet.fields().at(c)));
            out << (i ? "," : "") << ValueText::csvField(value.text);
        }
        out << '\n';
    }
}

} // namespace

QString DumpCommand::summary() const
{
    return QStringLiteral("registros em JSON (ou CSV com --csv), em UTF-8");
}

QString DumpCommand::description() const
{
    return QStringLiteral(
        "Escreve na saída padrão todos os registros do pacote, em UTF-8, na ordem do arquivo.\n"
        "JSON: uma lista de objetos, um registro por linha, com os nomes dos campos como chaves.\n"
        "--csv: uma linha de cabeçalho com os nomes dos campos e uma linha por registro, separada por\n"
        "vírgulas. Os números usam o ponto decimal e todos os algarismos necessários; as datas seguem a\n"
        "ISO 8601 (aaaa-mm-dd e hh:mm:ss); dados binários vão em base64; um valor nulo é null em JSON\n"
        "e vazio em CSV.\n\n"
        "Opções:\n"
        "  --csv   escreve CSV em vez de JSON");
}

int DumpCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    DataPacket packet;
    PacketReader reader;
    if (!readPacket(arguments.positionals().constFirst(), packet, reader, err))
        return ExitStatus::Unusable;
    const QList<int> columns = valueColumns(packet);
    if (arguments.isSet(QStringLiteral("--csv")))
        writeCsv(packet, columns, out);
    else
        writeJson(packet, columns, out);
    return ExitStatus::Ok;
}
