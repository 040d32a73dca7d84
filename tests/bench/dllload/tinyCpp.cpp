// A small C++ DLL with the runtime linked statically, using what most C++ code uses: a string, a
// thrown and caught exception and a static object. Built twice, with the threads runtime of the
// test programs and as the product is built, it shows the part of a load's cost and of what a
// load keeps that comes with the runtime itself.
#include <stdexcept>
#include <string>

namespace {
const std::string gName(40, 'k');
}

extern "C" __declspec(dllexport) int kqbench_tiny(void) {
  try {
    std::string text = gName;
    if (text.size() == 40) throw std::runtime_error(text);
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
