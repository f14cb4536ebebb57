// The floor of a one-clip edit: what any program on the same JSON library
// must do to rename a clip in project.json. It reads the file, parses it
// (members kept in their order, as the project's own writer needs), renames
// the clip, prints the document with a two-space indent into a temporary
// file beside it, synchronises that file and renames it over the original.
// No lock, no checks, no history: the benchmark compares the real edit with
// this.
//
// project_edit_floor <project.json> <clip id> <new label>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: project_edit_floor <project.json> <clip id> <new label>\n");
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream input(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    for (auto& clip : document["timeline"]["clips"])
        if (clip["id"] == argv[2]) clip["label"] = argv[3];

    const std::string temp = path + ".floor.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || !write_all(fd, document.dump(2)) || ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror("project_edit_floor");
        return 1;
    }
    return 0;
}
