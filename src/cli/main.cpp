/*
 * Registers the services first, installs run_window_module as the desktop entry, then hands the
 * command line to run_application.
 */
#include "cli/desktop_entry.h"
#include "cli/register_services.h"
#include "cli/run_application.h"
#include "cli/window_module.h"

int main(int argc, char** argv) {
    vantrel::cli::register_services();
    vantrel::cli::set_desktop_entry(vantrel::cli::run_window_module);
    vantrel::cli::run_application(argc, argv);
}
