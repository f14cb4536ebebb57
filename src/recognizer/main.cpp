// vantrel-recognizer: speech recognition in a process of its own, so that a
// library that aborts on a corrupt model takes nothing else down.

#include <string>
#include <vector>

#include "content/speech_recognizer_program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vantrel::content::run_recognizer_program(args);
}
