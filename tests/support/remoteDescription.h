// The text of a PXI Express remote controller's description with many downstream ports, for
// the test and the benchmark that open one: one [DownstreamPort<n>] section per port, each
// looked up once while the description loads.
#pragma once
#include <cstddef>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nTestSupport {

inline std::string remoteDescription(size_t ports) {
  // Written tightly, so that 20,000 ports stay under the size limit of 1 MiB.
  std::string list, sections;
  for (size_t n = 0; n < ports; ++n) {
    const std::string number = std::to_string(n);
    list += (n != 0 ? "," : "") + number;
    sections += "[DownstreamPort" + number + "]\nTraversalMap=" + number + "\n";
  }
  return "[ModuleParams]\nModuleStyle=Remote\nDownstreamPorts=" + list +
         "\nLabels=A,B\nLinkWidthPerLabel=4\n[ModuleId]\nVendor=V\nModel=R\n[UpstreamPort]\nTraversalMap=up\n" +
         sections;
}

}  // namespace nTestSupport
}  // namespace nKqTalvoren_16_2
