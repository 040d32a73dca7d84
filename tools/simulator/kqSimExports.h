// The exports of a simulator, made from the product's table of the driver's functions (an
// X-macro list: X(exported name, function type, member, need, parameters)). Each export is
// declared from its row, so one whose type differs from the one the wrapper calls it through
// does not compile, and every row is referred to, so a row without an export does not link.
#pragma once

#define KQSIM_EXPORT extern "C" __declspec(dllexport)
#define KQSIM_DECLARE_(name, type, member, need, parameters) KQSIM_EXPORT int32_t __cdecl name parameters;
#define KQSIM_ADDRESS_(name, type, member, need, parameters) reinterpret_cast<const void*>(&name),

// Declares the exports of every row of FUNCTIONS; before their definitions.
#define KQSIM_DECLARE_EXPORTS(FUNCTIONS) FUNCTIONS(KQSIM_DECLARE_)
// Refers to the export of every row of FUNCTIONS; after their definitions.
#define KQSIM_REQUIRE_EXPORTS(FUNCTIONS) \
  __attribute__((used)) static const void* const kExports[] = {FUNCTIONS(KQSIM_ADDRESS_)}
