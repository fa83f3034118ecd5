// Any file handed to `tavorn-reg import`: the reader must give steps or an error, never a
// fault, and a refused file always gets a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/tavorn-reg/regedit4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<regtool::ImportStep> steps;
  std::string error;
  if (!regtool::ParseRegedit4(text, steps, error) && error.empty()) {
    std::abort();
  }
  return 0;
}
