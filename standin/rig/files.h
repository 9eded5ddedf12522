// The few things that the rig, the runner and the tests do with files.
#pragma once

#include <string>

#include "standin/controllers/machine.h"

namespace standin {

// A fresh folder that is removed with all it holds.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Each throws an exception whose message starts with the path.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
Machine ReadMachineFile(const std::string& path);

// A file below scenarios/ in the source tree.
std::string ExamplePath(const std::string& name);

}  // namespace standin
