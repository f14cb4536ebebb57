/*
 * Builds the output schema of a job record by nesting typed leaf nodes in an object wrapper that
 * puts the required names ahead of the properties.
 */
#include "tools/result_schemas.h"

#include "tools/schema_nodes.h"

namespace vantrel::tools {

Json job_result_schema() {
    // status is limited to four words while kind is open text. The wrapper sets no
    // additionalProperties, so a record with further members still fits.
    return required_first_object_schema(schema_node({{"id", typed_schema("string")},
                                                     {"projectId", typed_schema("string")},
                                                     {"kind", typed_schema("string")},
                                                     {"status", enum_schema({"running", "done", "error", "cancelled"})},
                                                     {"progress", typed_schema("number")},
                                                     {"assetId", typed_schema("string")},
                                                     {"requestId", typed_schema("string")},
                                                     {"error", typed_schema("string")}}),
                                        {"id", "projectId", "kind", "status", "progress"});
}

}  // namespace vantrel::tools
