// A small C++ DLL with the runtime linked statically, using what most C++ code uses: strings,
// exceptions and a mutex. It shows the part of the load cost that comes with the runtime itself.
#include <mutex>
#include <stdexcept>
#include <string>

namespace {
std::mutex gLock;
}

extern "C" __declspec(dllexport) int kqbench_tiny(void) {
  std::lock_guard<std::mutex> hold(gLock);
  try {
    std::string text(40, 'x');
    if (text.size() != 40) throw std::runtime_error(text);
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
