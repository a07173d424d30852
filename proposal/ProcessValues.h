#pragma once

#include <QString>

class ClientDataSet;

// The quantities and amounts of a process or proposal file as numbers the program can compute with:
// finite and within the fixed-point range (a signed 64-bit count of ten-thousandths). Every path that
// opens such a file asks it before anything else uses a value, so that no NaN, infinity or 1E300 reaches
// a total, a report, a spreadsheet or a proposal file.
namespace ProcessValues {

// The first value of QTD_PRODUTO, QTD_PROPOSTA, VLR_PROPOSTA or VLR_TOTALPROPOSTA, in record order,
// that is not such a number, as a Portuguese message naming the field, the item and the lot; empty
// when every value is one (an empty value counts as 0; a field the file lacks is not asked). Moves
// dataSet from its first record to past its end.
QString problem(ClientDataSet& dataSet);

} // namespace ProcessValues
