#pragma once

#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ClientDataSet;

// Checks an open process or proposal dataset against the process record rules, as the program
// would meet the file: the fields and their kinds, the lot or item mode, the items without a
// proposal per lot as "Encerrar" judges them, and the running total as a fixed-point amount.
class ProcessCheck
{
public:
    using Lot = ProposalRules::LotTally;

    // purpose: as chosen by the user; unset to take it from the purpose fields the file holds.
    ProcessCheck(ClientDataSet& dataSet, std::optional<ProcessRecord::Purpose> purpose);

    // The name the file has on disk (no folder): a proposal file's name must name the supplier its
    // records hold, as "Encerrar" would write it.
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Runs every check; the dataset ends ordered by lot and item.
    void run();

    // Things the program would refuse or trip over; empty when the file is sound.
    const QStringList& findings() const { return m_findings; }

    std::optional<ProcessRecord::Purpose> purpose() const { return m_purpose; }
    bool purposeFromFile() const { return m_purposeFromFile; }
    bool headerRead() const { return m_headerRead; }
    bool hasNumber() const { return m_hasNumber; }
    qint64 number() const { return m_number; } // NRO_COTACAO or NRO_PROCESSO
    qint64 year() const { return m_year; }
    QString tallyingCode() const { return m_tallyingCode; }
    QString tallyingDescription() const { return m_tallyingDescription; }
    bool lotMode() const { return m_lotMode; }
    bool reportGroupsByLot() const { return m_reportGroupsByLot; }
    QString supplierNumber() const { return m_supplierNumber; } // trimmed; empty in a process file
    QString supplierName() const { return m_supplierName; }
    QString proposalFileName() const { return m_proposalFileName; } // empty when it cannot be built

    bool itemsRead() const { return m_itemsRead; }
    const QList<Lot>& lots() const { return m_tally.lots; }
    int itemCount() const { return m_tally.itemCount(); }
    int proposedCount() const { return m_tally.proposedCount(); }
    bool totalValid() const { return m_tally.totalValid; }
    qint64 total() const { return m_tally.total; } // fixed-point amount

    // What "Encerrar" would say: the refusal of partly proposed lots (lot mode), the question about
    // items without proposals (item mode), or nothing when it would write the file at once.
    QString closingMessage() const { return m_closingMessage; }
    bool closingRefused() const { return m_closingRefused; }

private:
    void choosePurpose();
    void checkFields();
    void checkKinds();
    void readHeader();
    void readItems();
    void judgeClosing();

    ClientDataSet& m_dataSet;
    QString m_fileName;
    std::optional<ProcessRecord::Purpose> m_purpose;
    bool m_purposeFromFile = false;
    QStringList m_findings;
    bool m_headerRead = false;
    bool m_hasNumber = false;
    qint64 m_number = 0;
    qint64 m_year = 0;
    QString m_tallyingCode;
    QString m_tallyingDescription;
    bool m_lotMode = false;
    bool m_reportGroupsByLot = false;
    QString m_supplierNumber;
    QString m_supplierName;
    QString m_proposalFileName;
    bool m_itemsRead = false;
    ProposalRules::Tally m_tally;
    QString m_closingMessage;
    bool m_closingRefused = false;
};
