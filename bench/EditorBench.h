// The editor scenario of the benchmark.
#pragma once

namespace Brimlark::bench
{

// Prints the editor's tick, rebuild and probe times, one line each.
void runEditorBench();

} // namespace Brimlark::bench
