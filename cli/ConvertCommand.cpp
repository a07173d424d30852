/*
 * Rewrites a packet by one of two routes. Plain binary output has the writer pull stored rows from
 * the reader in batches, while --xml or --limpo loads the whole packet, resolves its change log if
 * asked, and then writes it. Both routes end in the same messages, which take their counts from
 * the reader.
 */
#include "cli/ConvertCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/PacketText.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "platform/NativePath.h"

#include <QTextStream>

QString ConvertCommand::summary() const
{
    return QStringLiteral("grava SAIDA na forma binária (ou XML com --xml)");
}

QString ConvertCommand::description() const
{
    return QStringLiteral(
        "Lê ENTRADA (binário ou XML, reconhecido pelo conteúdo) e grava SAIDA na forma binária, ou na\n"
        "forma XML com --xml, mantendo todos os campos, atributos e parâmetros. Um log de alterações é\n"
        "mantido: cada linha guardada, com o seu estado, e o CHANGE_LOG, como o mecanismo de pacotes os\n"
        "grava. SAIDA é gravado num arquivo temporário na mesma pasta e só então renomeado, de modo que\n"
        "uma falha nunca estraga um arquivo existente. Da forma binária para a binária, cada registro é\n"
        "verificado como na leitura e copiado tal como está, aos poucos: o arquivo não precisa caber na\n"
        "memória.\n\n"
        "Opções:\n"
        "  --xml     grava na forma XML\n"
        "  --limpo   grava só os registros como o programa os vê, num pacote limpo, sem log de alterações");
}

int ConvertCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString input = arguments.positionals().at(0);
    const QString output = arguments.positionals().at(1);
    const bool xml = arguments.isSet(QStringLiteral("--xml"));
    const bool clean = arguments.isSet(QStringLiteral("--limpo"));
    DataPacket packet;
    PacketReader reader;
    PacketWriter writer;
    // The form of the input is not tested, so XML input without options takes the batch route as
    // well.
    if (!xml && !clean) {
        // The stored rows as they are, to the binary form: they go across in batches, never all in memory.
        if (!writer.copyAsBinary(input, reader, output, packet, PacketReader::defaultBatchBytes)) {
            // The writer drives the reader on this route, so failures are reported through the
            // writer's message.
            printError(err, writer.errorString());
            return ExitStatus::Unusable;
        }
    } else {
        if (!readPacket(input, packet, reader, err))
            return ExitStatus::Unusable;
        // A packet without a log is written as it stands. After merging, the packet no longer
        // tells what was read, but the reader still does.
        if (clean && packet.hasChangeLog())
            packet = packet.merged();
        if (!writer.write(output, packet, xml ? PacketFormat::Xml : PacketFormat::Binary)) {
            printError(err, writer.errorString());
            return ExitStatus::Unusable;
        }
    }
    out << "Gravado " << nativePath(output) << " (forma " << PacketText::formName(xml) << ", " << reader.recordCount()
        << " registros).\n";
    // The reader is asked about the log because the packet may have been replaced by its merged
    // form. The second branch is reached only without --limpo, so the packet still has its
    // CHANGE_LOG there. Each entry takes three values: 12 values are 4 entries.
    if (clean && reader.hadChangeLog())
        out << "O log de alterações de " << nativePath(input)
            << " foi resolvido: os registros foram gravados como o programa os vê.\n";
    else if (reader.hadChangeLog())
        out << "O log de alterações foi mantido: " << reader.storedRowCount() << " linhas gravadas, "
            << packet.param("CHANGE_LOG")->arrayCount() / 3 << " entradas.\n";
    return ExitStatus::Ok;
}
