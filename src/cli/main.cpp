#include "cli/register_services.h"
#include "cli/run_application.h"

int main(int argc, char** argv) {
    vantrel::cli::register_services();
    vantrel::cli::run_application(argc, argv);
}
