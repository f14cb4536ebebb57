#include "cli/desktop_entry.h"
#include "cli/register_services.h"
#include "cli/run_application.h"
#include "shell/desktop_entry.h"

int main(int argc, char** argv) {
    vantrel::cli::register_services();
    vantrel::cli::set_desktop_entry(vantrel::shell::run_desktop);
    vantrel::cli::run_application(argc, argv);
}
