#pragma once

#include "data/DataPacket.h"

#include <QString>

#include <vector>

// Checks the change log of a packet just read and sets up its records (DataPacket::setStoredRows): later
// versions take the place of the first one, deleted records go, and a "not changed" value is shown as the
// value of the version replaced. The stored rows, their states and the CHANGE_LOG param stay as read, so that
// the packet saves back as it was. False with a Portuguese reason (without the file name) when the log refers
// to rows that do not exist, replaces a version twice, or loops.
[[nodiscard]] bool resolveChangeLog(DataPacket& packet, std::vector<quint8> rowStates, QString& error);

// The checks of resolveChangeLog alone, for a packet whose rows were handed on instead of kept (the params and the
// states of its rowStates.size() stored rows are enough): false with the same reason, otherwise recordCount is how
// many records the packet holds.
[[nodiscard]] bool checkChangeLog(const DataPacket& packet, const std::vector<quint8>& rowStates, int& recordCount,
                                  QString& error);
