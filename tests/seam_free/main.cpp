// The HTTP layer as the run build compiles it, without the test seams. The
// `run_build_names_no_test_seam` test looks for their names in this program.

#include "net/test_seams.h"

int main() {
    const bool seams = vantrel::net::test_seams_built() || vantrel::net::any_test_seam_set() ||
                       vantrel::net::test_ca_file().has_value();
    return seams ? 1 : 0;
}
