/*
 * Reads and writes whole files, and turns failures into exceptions that name the path.
 */
#include "standin/rig/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "standin/controllers/description.h"

namespace standin {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw std::system_error(error, std::generic_category(), path);
}

}  // namespace

TemporaryFolder::TemporaryFolder()
    : path_(std::filesystem::temp_directory_path() / "sasmok-XXXXXX") {
    // mkdtemp replaces the X's in place, so path_ holds the real name from here on.
    if (!mkdtemp(path_.data())) Fail(path_, errno);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) Fail(path, errno);
    // Opening a directory can succeed, and it would then read as an empty file.
    if (std::filesystem::is_directory(path)) Fail(path, EISDIR);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    // Flushing here brings out a write error that the destructor would swallow.
    if (!(file << content << std::flush)) Fail(path, errno);
}

Machine ReadMachineFile(const std::string& path) { return ParseMachineText(ReadFile(path), path); }

std::string ExamplePath(const std::string& name) { return SCENARIOS_FOLDER "/" + name; }

}  // namespace standin
