#pragma once

#include "data/DataPacket.h"

#include <QString>

#include <vector>

// Turns the stored rows of a packet (every version a change log keeps) into the records a user sees:
// later versions replace the first one in its place, deleted records go, "not changed" values come from
// the version replaced. The CHANGE_LOG param is dropped. False with a Portuguese reason (without the
// file name) when the log refers to rows that do not exist or loops.
[[nodiscard]] bool resolveChangeLog(DataPacket& packet, const std::vector<quint8>& rowStates, QString& error);
