/*
 * Gates structured tool output by exact version text; unlisted dates get false.
 */
#include "tools/output_schema_support.h"

namespace vantrel::tools {

bool supports_output_schema(std::string_view protocol_version) {
    return protocol_version == "2025-06-18" || protocol_version == "2025-11-25";
}

}  // namespace vantrel::tools
