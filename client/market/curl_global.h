#pragma once

namespace velmora::market {

// libcurl's process-wide initialisation, done once before the first use from
// any thread.
void ensureCurlGlobal();

}  // namespace velmora::market
