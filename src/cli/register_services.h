#pragma once
// Installs the hooks through which earlier libraries reach later ones. Every
// entry point calls it once before any other work.

namespace vantrel::cli {

void register_services();

}  // namespace vantrel::cli
