// What a driver wrapper makes of its library's table of functions, one X-macro row a function:
//   X(exported name, function type, member of the table of addresses, need, parameters)
// the need of each row, the lookup of every row into its member when the library is loaded, and
// the forwarders' call of a function that may not be loaded. Both driver wrappers load their
// library through this, so the rule is the same for every driver.
#pragma once
#include <cstdint>

#include "err/tErrorSite.h"
#include "err/tJsonStatus.h"
#include "kqdynlib/dynload.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

namespace nKqTalvoren_16_2 {

// Whether loading fails when the library lacks the function (required) or leaves it unloaded,
// so that its forwarder answers the driver's "not loaded" result without a call (optional).
enum class tFunctionNeed { kRequired, kOptional };

// Looks one function up by name into address (or, typed, into a table's slot), by
// kqdynlib_resolve's rule: a required function that is missing is recorded in the status and
// gives false; an optional one leaves the address null and the status alone. Nothing is looked
// up once the status holds an error.
inline bool kqdynlib_resolveFunction(void*& address, nWinlap::tModuleHandle module, const char* name,
                                     tFunctionNeed need, tJsonStatus& status) {
  return kqdynlib_resolve(address, module, name, need == tFunctionNeed::kRequired, status);
}

template <typename tFunction>
bool kqdynlib_resolveInto(tFunction& slot, nWinlap::tModuleHandle module, const char* name, tFunctionNeed need,
                          tJsonStatus& status) {
  void* address = nullptr;
  const bool found = kqdynlib_resolveFunction(address, module, name, need, status);
  slot = reinterpret_cast<tFunction>(address);
  return found;
}

// A function that is not loaded is not called: notLoaded comes back instead.
template <typename tFunction, typename... tArguments>
int32_t kqdynlib_forward(int32_t notLoaded, tFunction function, tArguments... arguments) {
  return function ? function(arguments...) : notLoaded;
}

// Loads the library and resolves every row into table with resolveRows(table, module, status),
// which KQDYNLIB_RESOLVE_ROWS makes from the X-macro table; unless the status already holds an
// error. A row that did not resolve although no failure was recorded gives notLoaded at
// missingSite. Every failure goes to the status (never thrown); the module comes back loaded
// whenever the load itself succeeded, so the table's addresses are valid exactly as long as it.
template <typename tTable, typename tResolveRows>
nWinlap::tScopedModule kqdynlib_loadTable(const char* library, tTable& table, tResolveRows resolveRows,
                                          int32_t notLoaded, const tErrorSite& missingSite, tJsonStatus& status) {
  if (status.isError()) return nWinlap::tScopedModule();
  nWinlap::tScopedModule module = kqdynlib_load(library, status);
  if (status.isError()) return module;
  const bool complete = resolveRows(table, module.get(), status);
  if (!status.isError() && !complete) status.setFromSiteWithoutName(notLoaded, missingSite);
  return module;
}

// The resolveRows of kqdynlib_loadTable for the X-macro table FUNCTIONS: every row in the
// table's order, each looked up by its exported name into its member with its need.
#define KQDYNLIB_RESOLVE_ROWS(FUNCTIONS)                                                                   \
  [](auto& kqTable_, ::nKqTalvoren_16_2::nWinlap::tModuleHandle kqModule_,                                 \
     ::nKqTalvoren_16_2::tJsonStatus& kqStatus_) {                                                         \
    bool kqComplete_ = true;                                                                               \
    FUNCTIONS(KQDYNLIB_RESOLVE_ROW_)                                                                       \
    return kqComplete_;                                                                                    \
  }
#define KQDYNLIB_RESOLVE_ROW_(name, type, member, need, parameters)                                     \
  kqComplete_ &= ::nKqTalvoren_16_2::kqdynlib_resolveInto(kqTable_.member, kqModule_, #name,             \
                                                          ::nKqTalvoren_16_2::tFunctionNeed::need, kqStatus_);

}  // namespace nKqTalvoren_16_2
