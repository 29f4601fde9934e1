#pragma once
// JSON forms of the frame-data records for the page (field names as in the records; unknown
// values are null).
#include <string>

#include "ai/frame_table.h"

namespace zorv {

std::string frameTableJson(const FrameTable& table);
// An entry, or null.
std::string frameEntryJson(const FrameEntry* entry);
// {"move": record, "measurement": record or null}, or null when the move could not start.
std::string sandboxRunJson(const SandboxRun& run);
// {id: move record} for the move list (moveRecords).
std::string moveRecordsJson(double character);

}  // namespace zorv
