#pragma once

#include "report/ProposalReportHeader.h"

class ClientDataSet;
class QWidget;

// The whole of the report button: creates the report owned by window, loads the items of processo
// that have a proposed quantity (leaving processo filtered again, on its first record), shows the
// preview modally until the user closes it, then closes the report's dataset and destroys the
// report. The pages carry the Clock's date and time.
// Engine failures (a missing field) are thrown as DataSetError, as from any handler.
void previewProposalReport(QWidget* window, ClientDataSet& processo, const ProposalReportHeader& header);
