#pragma once

#include "data/DataPacket.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QString>

#include <optional>

// Whether a process or proposal file can be opened, and what it opens with: the one rule behind the window's
// "Abrir Cotação"/"Abrir Processo"/"Abrir Propostas", velq-pacote's check, propor, planilha and relatorio, and the
// recovery of typed work. The file is read, checked and tried aside: a file that cannot be used changes nothing
// in the caller.
namespace OpeningJudgement {

// Whose proposals the file is opened for.
class Supplier
{
public:
    // A process file, for the supplier confirmed with "Confirmar": every record takes its number and name.
    static Supplier confirmed(const QString& number, const QString& name);
    // A proposal file: the one supplier its records name, whose number may name the proposal file.
    static Supplier fromFile();
    // Only read (spreadsheet, report): the records keep whatever supplier they hold, none is judged.
    static Supplier asStored();

    enum class Source
    {
        Confirmed,
        FromFile,
        AsStored
    };
    Source source() const { return m_source; }
    const QString& number() const { return m_number; }
    const QString& name() const { return m_name; }

private:
    Source m_source = Source::AsStored;
    QString m_number;
    QString m_name;
};

// Everything an opening shows, read and converted from the first item in index order (lowest NRO_LOTE, then
// NRO_ITEM), as the main window's captions show it.
struct Header
{
    ProcessRecord::Purpose purpose = ProcessRecord::Purpose::Cotacao;
    QString entity; // DES_TIPOENTIDADE
    QString municipality; // DES_MUNICIPIO
    QString cnpj; // NRO_CGC as 99.999.999/9999-99; empty when blank (the label keeps its text)
    QString year; // ANO_EXERCICIO, "0000"
    QString tallying; // " " + DES_TIPOAPURACAO
    QString object; // " " + DES_OBJETO
    QString number; // NRO_COTACAO or NRO_PROCESSO, "000000"
    QString date; // DAT_COTACAO or DAT_PROCESSO, "dd/mm/yyyy"
    QString modality; // bidding process: " " + DES_MODALIDADE
    QString sequential; // bidding process: " " + SEQ_MODALIDADELICITACAO, "000000"
    QString proposalOpening; // bidding process: " " + DAT_ABERTURAPROP, "dd/mm/yyyy hh:nn"; empty when null
    QString tallyingCode; // IDT_TIPOAPURACAO, untrimmed; empty for a file without items
    qint64 processNumber = 0;
    qint64 processYear = 0;
    bool lotMode = false;
    // The supplier the records name once opened: the confirmed one, or the file's (trimmed by
    // ProcessRecord::supplierNumberOf); empty when only read and the file names none.
    QString supplierNumber;
    QString supplierName; // as stored (the confirmed name is trimmed by the caller)
};

struct Opening
{
    DataPacket packet; // the file as it opens: ordered by nothing, the supplier written when confirmed
    Header header;
    ProposalRules::Message refusal; // "ERR"; empty when the file opens

    bool accepted() const { return refusal.isEmpty(); }
};

// Judges the file at path for purpose (unset: the purpose of the number field the file holds). A refusal is a
// message for the user, in the order the checks run: item grid fields, content, supplier. A file that cannot be
// read, lacks a field the opening reads or holds a value that does not convert throws DataSetError, as the
// dataset does.
Opening judgeOpening(const QString& path, std::optional<ProcessRecord::Purpose> purpose, const Supplier& supplier);

// "O arquivo NOME não pode ser aberto" + ".\n" + reason, or + ": " + reason when inline: the one text of a refused
// opening (the file's name, not its folder).
ProposalRules::Message cannotOpen(const QString& path, const QString& reason, bool inlineReason = false);

} // namespace OpeningJudgement
