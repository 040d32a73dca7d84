#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "dllcycles/cycleFigures.h"
#include "soak/processFigures.h"

namespace kqtest {

tCycleFigures cycleFigures() {
  tCycleFigures figures;
  const DWORD index = TlsAlloc();
  figures.m_LowestFreeTls = index;
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  const tProcessFigures process = processFigures();
  figures.m_Handles = process.m_Handles;
  figures.m_PrivateBytes = process.m_PrivateBytes;
  return figures;
}

std::string cycleFiguresText(const tCycleFigures& figures) {
  return "lowest free TLS index " + std::to_string(figures.m_LowestFreeTls) + ", " + std::to_string(figures.m_Handles) +
         " handles, " + std::to_string(figures.m_PrivateBytes) + " private bytes";
}

}  // namespace kqtest
