#pragma once
// The game's full state as plain data: save, adopt, checksum, single fields and the summary
// snapshot. Only adoptState throws; every other entry point reports problems as text, so the
// WebAssembly module can use them without exception support.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorv {

class FightGame;

// Malformed state: the message names the offending field (e.g. "fighters[1].state: ...").
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every plain-data field of the game (not its event sink or random source) as JSON, in record
// order. Doubles round-trip exactly; infinities and NaN are written "__inf", "__-inf", "__nan".
std::string saveState(const FightGame& game);

// Reads a saved state into the game. Everything is parsed and checked before the live game is
// touched; malformed input leaves the game unchanged. The live event sink and random source
// stay. tryAdoptState returns the problem (empty on success); adoptState throws it as a
// StateError.
std::string tryAdoptState(FightGame& game, std::string_view json);
void adoptState(FightGame& game, std::string_view json);

// FNV-1a 64 over every visited field (double bit patterns with one NaN, flags, texts, list
// lengths and presence marks), for determinism checks and lockstep comparisons.
std::uint64_t stateChecksum(const FightGame& game);

// The summary snapshot as JSON; `move` is null when no attack runs.
std::string snapshotJson(const FightGame& game);

// Checks beyond field types: closed sets of texts (phase, mode, fighter state, move keys,
// grapple role) and the indices that address tables. Returns the problem, empty when sound.
std::string validateState(const FightGame& game);

// Single fields by record name, for drivers and the page's live views. A getter returns the
// field's JSON, or an empty text for an unknown name. A setter returns the problem (empty on
// success) and, like adoption, checks the whole game first and changes nothing on error.
std::string gameFieldJson(const FightGame& game, std::string_view name);
std::string trySetGameFieldJson(FightGame& game, std::string_view name, std::string_view json);

// Raises one event of a catalogued type with the fields of a JSON record (numbers, flags,
// texts or null) through the game's sink. Returns "" or why it was refused (an unknown type,
// a field the type does not carry, a value of another kind); nothing is raised then.
std::string tryEmitJson(FightGame& game, std::string_view type, std::string_view dataJson);
std::string fighterFieldJson(const FightGame& game, int index, std::string_view name);
std::string trySetFighterFieldJson(FightGame& game, int index, std::string_view name,
                                   std::string_view json);

// [{"name", "kind": "number" | "bool" | "other", "offset"}] for the record "game" or
// "fighter", offsets in bytes from the record's address; empty text for other names.
std::string fieldTableJson(std::string_view record);

}  // namespace zorv
