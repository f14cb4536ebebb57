#include "cli/run_application.h"

int main(int argc, char** argv) { vantrel::cli::run_application(argc, argv); }
