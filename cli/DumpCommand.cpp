/*
 * Writes the records of a packet to out as JSON or CSV. run() loads the packet and settles the
 * columns once, then hands both to one of two writers. The writers share rowsToWrite() and
 * ValueText::fromVariant(), so the two forms list the same rows in the same order and differ only
 * in punctuation and in how null is shown.
 */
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
    // The list holds the packet's own field numbers, not positions in the output: with an ADT
    // parent as field 1 of four plain fields, it is 0, 2, 3. Pseudo fields are left out too.
    QList<int> columns;
    for (int c = 0; c < packet.fields().size(); ++c) {
        if (!packet.fields().at(c).isPseudo() && packet.fields().at(c).fieldType() != FieldType::Adt)
            columns.append(c);
    }
    return columns;
}

// The answer accompanies each variant to ValueText::fromVariant(), which is not given the field
// itself.
bool isDecimal(const PacketField& field)
{
    return field.fieldType() == FieldType::Bcd || field.fieldType() == FieldType::FmtBcd;
}

// The rows to write: the records as the program sees them, or every stored row (stored set).
std::vector<int> rowsToWrite(const DataPacket& packet, bool stored)
{
    // Both cases return indexes into the stored rows, so callers can pass them straight to value()
    // and rowState(). The stored set is simply 0 to rowCount() - 1.
    if (!stored)
        return packet.recordRows();
    std::vector<int> rows(size_t(packet.records().rowCount()));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = int(r);
    return rows;
}

void writeJson(const DataPacket& packet, const QList<int>& columns, bool stored, QTextStream& out)
{
    // The names are quoted and escaped once here, colon included, instead of again for every
    // record.
    QList<QString> keys;
    for (int c : columns)
        keys.append(ValueText::jsonString(packet.fieldName(c)) + u':');
    const std::vector<int> rows = rowsToWrite(packet, stored);
    out << '[';
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        // The separator goes before each record but the first, so no comma trails the last one,
        // which JSON would reject.
        out << (i ? ",\n" : "\n") << '{';
        // Rows are numbered from 1 in the output, so row 0 prints as 1. The comma is dropped when
        // there are no columns, or the object would end in one.
        if (stored)
            out << "\"#linha\":" << row + 1 << ",\"#estado\":" << packet.rowState(row)
                << (columns.isEmpty() ? "" : ",");
        // Here i is the position shared by keys and columns, while c is the field number that the
        // packet expects.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const ValueText::Value value
                = ValueText::fromVariant(packet.value(row, c), isDecimal(packet.fields().at(c)));
            if (i)
                out << ',';
            out << keys.at(i);
            // Only text is quoted and escaped. Numbers and booleans go out bare to keep their JSON
            // type, and null ignores the value's text.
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
    // With no rows the result is "[]" on one line; otherwise the closing bracket gets a line of
    // its own.
    out << (rows.empty() ? "]\n" : "\n]\n");
}

void writeCsv(const DataPacket& packet, const QList<int>& columns, bool stored, QTextStream& out)
{
    // The two extra headings must match the two extra values written before each row below,
    // including the comma that depends on there being columns.
    if (stored)
        out << "#linha,#estado" << (columns.isEmpty() ? "" : ",");
    for (qsizetype i = 0; i < columns.size(); ++i)
        out << (i ? "," : "") << ValueText::csvField(packet.fieldName(columns.at(i)));
    out << '\n';
    for (int row : rowsToWrite(packet, stored)) {
        if (stored)
            out << row + 1 << ',' << packet.rowState(row) << (columns.isEmpty() ? "" : ",");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const ValueText::Value value
                = ValueText::fromVariant(packet.value(row, c), isDecimal(packet.fields().at(c)));
            // CSV has no types, so the value's kind is not consulted and only its text is written,
            // quoted as csvField() decides.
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
        "Escreve na saída padrão todos os registros do pacote, em UTF-8, na ordem do arquivo; com um log\n"
        "de alterações, cada registro como o programa o vê (a sua versão mais recente).\n"
        "JSON: uma lista de objetos, um registro por linha, com os nomes dos campos como chaves.\n"
        "--csv: uma linha de cabeçalho com os nomes dos campos e uma linha por registro, separada por\n"
        "vírgulas. Os números usam o ponto decimal e todos os algarismos necessários; as datas seguem a\n"
        "ISO 8601 (aaaa-mm-dd e hh:mm:ss); dados binários vão em base64; um valor nulo é null em JSON\n"
        "e vazio em CSV.\n\n"
        "Opções:\n"
        "  --csv               escreve CSV em vez de JSON\n"
        "  --linhas-gravadas   escreve cada linha guardada no arquivo, também as versões anteriores de um\n"
        "                      log de alterações, precedida do seu número (#linha) e do seu estado (#estado:\n"
        "                      0 sem alteração, 1 substituída, 2 excluída, 4 incluída, 8 alterada e somas)");
}

int DumpCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    DataPacket packet;
    PacketReader reader;
    if (!readPacket(arguments.positionals().constFirst(), packet, reader, err))
        return ExitStatus::Unusable;
    // The columns are chosen before the output form, so --csv does not affect which fields appear.
    const QList<int> columns = valueColumns(packet);
    const bool stored = arguments.isSet(QStringLiteral("--linhas-gravadas"));
    if (arguments.isSet(QStringLiteral("--csv")))
        writeCsv(packet, columns, stored, out);
    else
        writeJson(packet, columns, stored, out);
    return ExitStatus::Ok;
}
