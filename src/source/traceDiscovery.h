// Discovery's steps as it reports them to the trace (see trace/tTrace.h). Each function reports
// one step when a sink is there and does nothing else, so discovery calls them in line.
#pragma once
#include <cstdint>
#include <string>

#include "source/tControllerList.h"

namespace nKqTalvoren_16_2 {

class tJsonStatus;
class cPxi1EmbeddedControllerIni;
struct tProductMatch;
namespace kqerr {
class Exception;
}

// The driver library loaded (its full path) or not (the load status, and each place the safe
// search looks, with whether a file is there).
void traceDriverLoad(const tJsonStatus& loadStatus);
// The session opened (refusal null) or refused with the driver's result.
void traceDriverSession(const kqerr::Exception* refusal, uint32_t session);
// The same from the open's result: negative for a refusal.
void traceDriverSession(int32_t result, uint32_t session);
// An answer of the driver: a string attribute's text, or a number.
void traceDriverAnswer(const char* step, uint32_t attribute, const std::string& text);
void traceDriverAnswer(const char* step, uint32_t attribute, uint32_t value);
// The vendor compared with the maker's name, byte for byte.
void traceDriverVendor(const std::string& vendor);
// The driver's slot path and the elements form that the item keeps.
void traceDriverSlotPath(const std::string& text, const std::string& elements);

// An SMBIOS string that discovery reads (step "smbios.manufacturer" or "smbios.product"): its
// text, or why it has none. Raises what readSmbiosString raises.
std::string readTracedSmbiosString(uint32_t item, const char* step);
// The same for a string read with a status: the text when the status holds no error.
void traceSmbiosString(const char* step, const std::string& text, const tJsonStatus& status);
// Whether the manufacturer names the maker, ignoring case.
void traceManufacturer(const std::string& manufacturer, bool namesMaker);
// A description considered, in discovery's order, with the key that matched or why none did.
void traceDescription(cPxi1EmbeddedControllerIni& description, const char* vendor, const char* model,
                      const tProductMatch& match, const std::string& product);

// The end of discovery: the item found, or (called inside a catch) the failure with its status,
// what openList returns for it and its details.
void traceFound(const tControllerList& list);
void traceCurrentFailure();
// The end of a discovery that reports through a status: the item, or the failure.
void traceOutcome(const tControllerList& list, const tJsonStatus& status);

}  // namespace nKqTalvoren_16_2
